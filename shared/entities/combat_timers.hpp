#pragma once

#include <cstdint>

namespace kasdor {

// The fight and protection deadlines of a character in the world, in monotonic milliseconds.
// The server's session holds them; PlayerStateSystem reads and sets them. Nothing here is stored.
struct CombatTimers {
  std::int64_t pz_block_pve_expires_at_ms = 0;
  std::int64_t pz_block_pvp_expires_at_ms = 0;
  std::int64_t pk_white_expires_at_ms = 0;
  std::int64_t login_protect_expires_at_ms = 0;
  bool login_protected = false;
};

} // namespace kasdor
