#pragma once

#include <cstdint>

namespace kasdor {

// A character's cached supporter status while it is in the world. The server's session holds
// it; SupporterSystem reads and sets it. The account keeps the expiry itself.
struct SupporterStatus {
  // Unix seconds; a copy of the account's expiry, 0 for never.
  std::int64_t supporter_expires_at = 0;
  // The clients were told the status is on, so its lapse is still to be announced.
  bool supporter_broadcast_active = false;
};

} // namespace kasdor
