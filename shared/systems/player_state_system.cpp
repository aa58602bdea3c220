#include "shared/systems/player_state_system.hpp"

#include "server/entities/player_session.hpp"

namespace kasdor {

bool PlayerStateSystem::can_logout(const PlayerEntity&, const PlayerSession& session,
                                   std::int64_t now_ms) {
  return now_ms >= session.pz_block_pvp_expires_at_ms;
}

bool PlayerStateSystem::tick_pz_block(PlayerSession&, PlayerEntity&, std::int64_t) {
  return false;
}

bool PlayerStateSystem::tick_pz_block_pvp(PlayerSession&, PlayerEntity&, std::int64_t) {
  return false;
}

bool PlayerStateSystem::tick_pk_white(PlayerSession&, PlayerEntity&, std::int64_t) {
  return false;
}

bool PlayerStateSystem::tick_skull_expiry(PlayerEntity&, double) { return false; }

bool PlayerStateSystem::tick_login_protect(PlayerSession&, std::int64_t) { return false; }

std::int64_t PlayerStateSystem::skull_seconds(const PlayerEntity&, const PlayerSession&,
                                              std::int64_t, double) {
  return 0;
}

}  // namespace kasdor
