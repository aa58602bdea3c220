#include "shared/systems/player_state_system.hpp"

#include <algorithm>

#include "server/entities/player_session.hpp"
#include "shared/entities/player_entity.hpp"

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

bool PlayerStateSystem::trigger_pz_block_pve(PlayerSession& session, PlayerEntity& entity,
                                             std::int64_t now_ms) {
  session.pz_block_pve_expires_at_ms = now_ms + PZ_BLOCK_PVE_DURATION_MS;
  if (entity.combat_state != NORMAL)
    return false;
  entity.combat_state = PZ_BLOCK_PVE;
  return true;
}

bool PlayerStateSystem::trigger_pz_block_pvp(PlayerSession& session, PlayerEntity& entity,
                                             std::int64_t now_ms) {
  session.pz_block_pvp_expires_at_ms = now_ms + PZ_BLOCK_PVP_DURATION_MS;
  if (entity.combat_state != NORMAL && entity.combat_state != PZ_BLOCK_PVE)
    return false;
  entity.combat_state = PZ_BLOCK_PVP;
  return true;
}

bool PlayerStateSystem::trigger_pk_white(PlayerSession& session, PlayerEntity& entity,
                                         std::int64_t now_ms) {
  session.pk_white_expires_at_ms = now_ms + PK_WHITE_DURATION_MS;
  if (entity.combat_state != NORMAL && entity.combat_state != PZ_BLOCK_PVE &&
      entity.combat_state != PZ_BLOCK_PVP) {
    return false;
  }
  entity.combat_state = PK_WHITE;
  return true;
}

bool PlayerStateSystem::register_pvp_kill(PlayerEntity& entity, double now_unix) {
  entity.pvp_kills_total += 1;
  if (entity.pvp_kill_window_started_at == 0.0 ||
      now_unix - entity.pvp_kill_window_started_at >= PVP_KILL_WINDOW_SECONDS) {
    entity.pvp_kill_count = 0;
    entity.pvp_kill_window_started_at = now_unix;
  }
  entity.pvp_kill_count = std::min(entity.pvp_kill_count + 1, BLACK_SKULL_KILL_THRESHOLD);
  if (entity.pvp_kill_count >= BLACK_SKULL_KILL_THRESHOLD) {
    if (entity.combat_state == PK_BLACK || entity.combat_state == DEAD)
      return false;
    entity.combat_state = PK_BLACK;
    return true;
  }
  if (entity.pvp_kill_count >= RED_SKULL_KILL_THRESHOLD) {
    if (entity.combat_state == PK_RED || entity.combat_state == PK_BLACK ||
        entity.combat_state == DEAD) {
      return false;
    }
    entity.combat_state = PK_RED;
    entity.pvp_skull_active_since = now_unix;
    return true;
  }
  return false;
}

bool PlayerStateSystem::is_login_protected(const PlayerSession& session, std::int64_t now_ms) {
  return now_ms < session.login_protect_expires_at_ms;
}

bool PlayerStateSystem::cancel_login_protect(PlayerSession& session, std::int64_t now_ms) {
  if (!is_login_protected(session, now_ms))
    return false;
  session.login_protect_expires_at_ms = now_ms;
  session.login_protected = false;
  return true;
}

}  // namespace kasdor
