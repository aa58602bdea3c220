#include "server/services/token_service.hpp"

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

// Each account's newest unconsumed token known to this process.
struct LastIssued {
  std::string key;
  double issued_at = 0.0;
};

std::unordered_map<std::string, LastIssued>& last_issued() {
  static std::unordered_map<std::string, LastIssued> table;
  return table;
}

// Keeps the newer of the account's known token and this one; the older record goes.
void keep_newest(const std::string& username, const std::string& key, double issued_at) {
  LastIssued& last = last_issued()[username];
  if (last.key == key)
    return;
  if (!last.key.empty() && last.issued_at > issued_at) {
    DatabaseService::delete_record(TokenService::SESSIONS_TABLE, key);
    return;
  }
  if (!last.key.empty())
    DatabaseService::delete_record(TokenService::SESSIONS_TABLE, last.key);
  last = LastIssued{key, issued_at};
}

} // namespace

std::string TokenService::issue_token(std::string_view username, std::string_view character_name) {
  std::string token = AuthSystem::generate_token();
  const double now = Clock::unix_seconds();
  Dictionary record{{"username", username}, {"character_name", character_name}, {"issued_at", now}};
  const std::string key = AuthSystem::token_record_key(token);
  if (!DatabaseService::save_record(SESSIONS_TABLE, key, record))
    return "";
  keep_newest(std::string(username), key, now);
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
  if (auto it = last_issued().find(username); it != last_issued().end() && it->second.key == key)
    last_issued().erase(it);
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
    const std::string username = readers::read_string(read.value, "username");
    if (auto it = last_issued().find(username); it != last_issued().end() && it->second.key == key)
      last_issued().erase(it);
    return DatabaseService::delete_record(SESSIONS_TABLE, key);
  }
  keep_newest(readers::read_string(read.value, "username"), std::string(key),
              readers::read_real(read.value, "issued_at"));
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
