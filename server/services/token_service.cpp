#include "server/services/token_service.hpp"

#include <openssl/crypto.h>

#include <unordered_map>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/services/database_service.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/auth_system.hpp"

namespace kasdor {

namespace {

bool record_expired(const Dictionary& record, double now) {
  std::optional<double> issued = readers::opt_finite_real(record, "issued_at");
  return !issued || AuthSystem::is_token_expired(*issued, now);
}

// Each account's newest unconsumed token known to this process. The token itself is kept only
// for the few seconds in which a repeated selection answers it again.
struct LastIssued {
  std::string key;
  double issued_at = 0.0;
  std::string token; // empty for one found by a sweep
  std::string character_name;

  void forget_token() {
    OPENSSL_cleanse(token.data(), token.size());
    token.clear();
  }
};

std::unordered_map<std::string, LastIssued>& last_issued() {
  static std::unordered_map<std::string, LastIssued> table;
  return table;
}

// The account's known token, when it is the one under `key`, is consumed or gone.
void forget(const std::string& username, std::string_view key) {
  auto it = last_issued().find(username);
  if (it == last_issued().end() || it->second.key != key)
    return;
  it->second.forget_token();
  last_issued().erase(it);
}

// Keeps the newer of the account's known token and this one; the older record goes.
void keep_newest(LastIssued newest, const std::string& username) {
  LastIssued& last = last_issued()[username];
  if (last.key == newest.key)
    return;
  // One that is gone (consumed by a game server in another process) no longer counts.
  if (!last.key.empty() &&
      !DatabaseService::record_exists(TokenService::SESSIONS_TABLE, last.key)) {
    last.forget_token();
    last = LastIssued{};
  }
  if (!last.key.empty() && last.issued_at > newest.issued_at) {
    DatabaseService::delete_record(TokenService::SESSIONS_TABLE, newest.key);
    newest.forget_token();
    return;
  }
  if (!last.key.empty())
    DatabaseService::delete_record(TokenService::SESSIONS_TABLE, last.key);
  last.forget_token();
  last = std::move(newest);
}

} // namespace

std::string TokenService::issue_token(std::string_view username, std::string_view character_name) {
  const double now = Clock::unix_seconds();
  // The same selection again within seconds gets the same token, still unconsumed: a client
  // that selects over and over costs the store no write.
  if (auto it = last_issued().find(std::string(username));
      it != last_issued().end() && !it->second.token.empty() &&
      it->second.character_name == character_name && now >= it->second.issued_at &&
      now - it->second.issued_at < REPEAT_SELECTION_SEC &&
      DatabaseService::record_exists(SESSIONS_TABLE, it->second.key)) {
    return it->second.token;
  }
  std::string token = AuthSystem::generate_token();
  Dictionary record{{"username", username}, {"character_name", character_name}, {"issued_at", now}};
  const std::string key = AuthSystem::token_record_key(token);
  if (!DatabaseService::save_record(SESSIONS_TABLE, key, record))
    return "";
  keep_newest(LastIssued{key, now, token, std::string(character_name)}, std::string(username));
  return token;
}

Dictionary TokenService::validate_and_consume(std::string_view token) {
  const std::string key = AuthSystem::token_record_key(token);
  Loaded<Dictionary> read = DatabaseService::load_record(SESSIONS_TABLE, key);
  if (!read.found())
    return RequestResult::refuse("invalid_token");
  // Spent by its first presentation, whatever the checks below say. A record that cannot be
  // removed could be presented again, so it does not count.
  if (!DatabaseService::delete_record(SESSIONS_TABLE, key))
    return RequestResult::refuse("invalid_token");
  const std::string username = readers::read_string(read.value, "username");
  forget(username, key);
  if (record_expired(read.value, Clock::unix_seconds()))
    return RequestResult::refuse("token_expired");
  return RequestResult::ok({{"character_name", readers::read_string(read.value, "character_name")},
                            {"username", username}});
}

bool TokenService::sweep_record(std::string_view key, double now_unix) {
  Loaded<Dictionary> read = DatabaseService::load_record(SESSIONS_TABLE, key);
  if (read.missing())
    return false;
  if (read.unreadable() || record_expired(read.value, now_unix)) {
    forget(readers::read_string(read.value, "username"), key);
    return DatabaseService::delete_record(SESSIONS_TABLE, key);
  }
  keep_newest(LastIssued{std::string(key), readers::read_real(read.value, "issued_at"), {}, {}},
              readers::read_string(read.value, "username"));
  return false;
}

int TokenService::sweep_expired() {
  const double now = Clock::unix_seconds();
  int removed = 0;
  for (const std::string& key : DatabaseService::list_keys(SESSIONS_TABLE))
    removed += sweep_record(key, now) ? 1 : 0;
  return removed;
}

} // namespace kasdor
