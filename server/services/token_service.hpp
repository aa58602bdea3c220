#pragma once

#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// The single-use hand-off token that carries a signed-in player from the login server to the
// game server through the shared store. Records are kept under the SHA-256 of the token, never
// under the token itself.
class TokenService {
public:
  static constexpr std::string_view SESSIONS_TABLE = "sessions";

  // A new token whose record was stored; "" when the store refused the record.
  static std::string issue_token(std::string_view username, std::string_view character_name);
  // {ok true, character_name, username} once per token, else {ok false, reason}
  // with "invalid_token" or "token_expired".
  static Dictionary validate_and_consume(std::string_view token);
  // Removes the expired and unreadable records; answers how many.
  static int sweep_expired();
};

} // namespace kasdor
