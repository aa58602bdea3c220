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

void PlayerStateSystem::trigger_login_protect(PlayerSession& session, std::int64_t now_ms) {
  constexpr std::int64_t LOGIN_PROTECT_MS = 15000;
  session.login_protect_expires_at_ms = now_ms + LOGIN_PROTECT_MS;
  session.login_protected = true;
}

bool PlayerStateSystem::reset_pvp_kill_record(PlayerEntity& entity) {
  entity.pvp_kill_count = 0;
  entity.pvp_kill_window_started_at = 0.0;
  entity.pvp_skull_active_since = 0.0;
  if (entity.combat_state == PK_WHITE || entity.combat_state == PK_RED ||
      entity.combat_state == PK_BLACK) {
    entity.combat_state = NORMAL;
    return true;
  }
  return false;
}

}  // namespace kasdor
