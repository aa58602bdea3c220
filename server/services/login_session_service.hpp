#pragma once

#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// Login sessions let a provider account act without a password. A session holds for six hours
// from its issue, whatever use is made of it. Records are kept under the SHA-256 of the token.
class LoginSessionService {
public:
  static constexpr std::string_view LOGIN_SESSIONS_TABLE = "login_sessions";
  static constexpr double SESSION_TTL_SEC = 21600.0;

  // A new token whose record was stored; "" when the store refused the record.
  static std::string issue(std::string_view username);
  // {ok true, username} or {ok false, reason "invalid_token" | "token_expired"}; an expired
  // session is deleted.
  static Dictionary validate(std::string_view token);
  // Removes the expired and unreadable sessions; answers how many.
  static int sweep_expired();
};

} // namespace kasdor
