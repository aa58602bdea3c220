#pragma once

#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// The single-use hand-off token that carries a signed-in player from the login server to the
// game server through the shared store. Records are kept under the SHA-256 of the token, never
// under the token itself.
//
// An account holds at most one unconsumed token: a new one replaces the last, so a client that
// selects over and over cannot fill the store. The process that issues tokens remembers each
// account's last one; a sweep also finds what an earlier process left and keeps only the
// newest of an account.
class TokenService {
public:
  static constexpr std::string_view SESSIONS_TABLE = "sessions";
  // A selection of the same character repeated within this many seconds of the last one gets
  // the same token (still unconsumed) and writes nothing: each write flushes the disk.
  static constexpr double REPEAT_SELECTION_SEC = 5.0;

  // A new token whose record was stored, the account's earlier one removed (or, within
  // REPEAT_SELECTION_SEC for the same character, the account's last token again); "" when the
  // store refused the record (the earlier one is then kept).
  static std::string issue_token(std::string_view username, std::string_view character_name);
  // {ok true, character_name, username} once per token, else {ok false, reason}
  // with "invalid_token" or "token_expired".
  static Dictionary validate_and_consume(std::string_view token);
  // Removes the expired and unreadable records (and any but the newest of an account); answers
  // how many expired or unreadable ones it removed.
  static int sweep_expired();
  // The same for one record, against `now_unix`: true when it was removed as expired or
  // unreadable.
  static bool sweep_record(std::string_view key, double now_unix);
};

} // namespace kasdor
