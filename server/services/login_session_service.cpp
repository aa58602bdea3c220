/*
 * Issues, checks and sweeps login sessions, each stored as one database record holding a username
 * and an issue time. The token itself goes only to the caller: issue, validate and the store meet
 * through the key derived from it. Expiry is tested by one helper for both validate and
 * sweep_expired, so the two agree on what is stale.
 */
#include "server/services/login_session_service.hpp"

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/services/database_service.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/auth_system.hpp"

namespace kasdor {

namespace {

bool expired(const Dictionary& record, double now) {
  // A record without a usable issue time counts as issued at 0, the start of Unix time.
  double issued = readers::opt_finite_real(record, "issued_at").value_or(0.0);
  return AuthSystem::is_token_expired(issued, now, LoginSessionService::SESSION_TTL_SEC);
}

} // namespace

std::string LoginSessionService::issue(std::string_view username) {
  std::string token = AuthSystem::generate_token();
  Dictionary record{{"username", username}, {"issued_at", Clock::unix_seconds()}};
  if (!DatabaseService::save_record(LOGIN_SESSIONS_TABLE, AuthSystem::token_record_key(token),
                                    record)) {
    return "";
  }
  return token;
}

Dictionary LoginSessionService::validate(std::string_view token) {
  if (token.empty())
    return RequestResult::refuse("invalid_token");
  const std::string key = AuthSystem::token_record_key(token);
  Loaded<Dictionary> read = DatabaseService::load_record(LOGIN_SESSIONS_TABLE, key);
  // An unreadable record is refused like a missing one but stays on disk until a sweep removes it.
  if (!read.found())
    return RequestResult::refuse("invalid_token");
  if (expired(read.value, Clock::unix_seconds())) {
    DatabaseService::delete_record(LOGIN_SESSIONS_TABLE, key);
    return RequestResult::refuse("token_expired");
  }
  return RequestResult::ok({{"username", readers::read_string(read.value, "username")}});
}

int LoginSessionService::sweep_expired() {
  const double now = Clock::unix_seconds();
  int removed = 0;
  for (const std::string& key : DatabaseService::list_keys(LOGIN_SESSIONS_TABLE)) {
    Loaded<Dictionary> read = DatabaseService::load_record(LOGIN_SESSIONS_TABLE, key);
    // The record can be gone between the listing and this load.
    if (read.missing())
      continue;
    if (read.unreadable() || expired(read.value, now)) {
      // Only deletions that succeed are counted.
      if (DatabaseService::delete_record(LOGIN_SESSIONS_TABLE, key))
        ++removed;
    }
  }
  return removed;
}

} // namespace kasdor
