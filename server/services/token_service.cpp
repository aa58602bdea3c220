#include "server/services/token_service.hpp"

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

} // namespace

std::string TokenService::issue_token(std::string_view username, std::string_view character_name) {
  std::string token = AuthSystem::generate_token();
  Dictionary record{{"username", username},
                    {"character_name", character_name},
                    {"issued_at", Clock::unix_seconds()}};
  if (!DatabaseService::save_record(SESSIONS_TABLE, AuthSystem::token_record_key(token), record)) {
    return "";
  }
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
  if (record_expired(read.value, Clock::unix_seconds()))
    return RequestResult::refuse("token_expired");
  return RequestResult::ok({{"character_name", readers::read_string(read.value, "character_name")},
                            {"username", readers::read_string(read.value, "username")}});
}

int TokenService::sweep_expired() {
  const double now = Clock::unix_seconds();
  int removed = 0;
  for (const std::string& key : DatabaseService::list_keys(SESSIONS_TABLE)) {
    Loaded<Dictionary> read = DatabaseService::load_record(SESSIONS_TABLE, key);
    if (read.missing())
      continue;
    if (read.unreadable() || record_expired(read.value, now)) {
      if (DatabaseService::delete_record(SESSIONS_TABLE, key))
        ++removed;
    }
  }
  return removed;
}

} // namespace kasdor
