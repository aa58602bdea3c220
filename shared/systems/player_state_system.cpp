/*
 * Drives one shown combat state per player from several independent deadlines. Triggers write
 * their deadline first and then raise the state if it is lower; the tick methods lower it to
 * NORMAL once the matching deadline passes. Kills feed a counter that can raise the state to a red
 * or black skull, whose age is measured from a stored start time. Blocks, the white skull and
 * login protection use milliseconds, while kill windows and red or black skulls use seconds, so
 * the two clocks must not be mixed.
 */
#include "shared/systems/player_state_system.hpp"

#include <algorithm>
#include <cmath>

#include "shared/entities/combat_timers.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {

bool PlayerStateSystem::can_logout(const PlayerEntity&, const CombatTimers& timers,
                                   std::int64_t now_ms) {
  // Tests the deadline and not the shown state, because a skull can hide a running PvP block.
  return now_ms >= timers.pz_block_pvp_expires_at_ms;
}

bool PlayerStateSystem::tick_pz_block(CombatTimers& timers, PlayerEntity& entity,
                                      std::int64_t now_ms) {
  // If a higher state has replaced this block, its deadline passes without effect and the higher
  // state stays.
  if (entity.combat_state != PZ_BLOCK_PVE || now_ms < timers.pz_block_pve_expires_at_ms)
    return false;
  entity.combat_state = NORMAL;
  return true;
}

bool PlayerStateSystem::tick_pz_block_pvp(CombatTimers& timers, PlayerEntity& entity,
                                          std::int64_t now_ms) {
  if (entity.combat_state != PZ_BLOCK_PVP || now_ms < timers.pz_block_pvp_expires_at_ms)
    return false;
  entity.combat_state = NORMAL;
  return true;
}

bool PlayerStateSystem::tick_pk_white(CombatTimers& timers, PlayerEntity& entity,
                                      std::int64_t now_ms) {
  if (entity.combat_state != PK_WHITE || now_ms < timers.pk_white_expires_at_ms)
    return false;
  entity.combat_state = NORMAL;
  return true;
}

bool PlayerStateSystem::tick_skull_expiry(PlayerEntity& entity, double now_unix) {
  // For a black skull this is still the age since the red one began.
  const double age = now_unix - entity.pvp_skull_active_since;
  const bool red_over = entity.combat_state == PK_RED && age >= RED_SKULL_EXPIRY_SECONDS;
  const bool black_over = entity.combat_state == PK_BLACK && age >= BLACK_SKULL_EXPIRY_SECONDS;
  if (!red_over && !black_over)
    return false;
  // The state is red or black here, so the reset returns true.
  return reset_pvp_kill_record(entity);
}

bool PlayerStateSystem::tick_login_protect(CombatTimers& timers, std::int64_t now_ms) {
  // The flag makes the end reportable once; the deadline alone would stay expired on every later
  // tick.
  if (!timers.login_protected || now_ms < timers.login_protect_expires_at_ms)
    return false;
  timers.login_protected = false;
  return true;
}

std::int64_t PlayerStateSystem::skull_seconds(const PlayerEntity& entity,
                                              const CombatTimers& timers, std::int64_t now_ms,
                                              double now_unix) {
  double left = 0.0;
  switch (entity.combat_state) {
  // With 1999 ms left this returns 1, and with 999 ms left 0, although the skull is still shown.
  case PK_WHITE:
    // Integer division cuts toward zero, as the whole-second count must.
    return std::max<std::int64_t>((timers.pk_white_expires_at_ms - now_ms) / 1000, 0);
  case PK_RED:
    left = RED_SKULL_EXPIRY_SECONDS - (now_unix - entity.pvp_skull_active_since);
    break;
  case PK_BLACK:
    left = BLACK_SKULL_EXPIRY_SECONDS - (now_unix - entity.pvp_skull_active_since);
    break;
  default:
    return 0;
  }
  // Written as a negated test so that a NaN also ends as 0 and never reaches the integer cast.
  if (!(left > 0.0))
    return 0;
  return static_cast<std::int64_t>(std::trunc(left));
}

void PlayerStateSystem::trigger_login_protect(CombatTimers& timers, std::int64_t now_ms) {
  timers.login_protect_expires_at_ms = now_ms + LOGIN_PROTECT_DURATION_MS;
  timers.login_protected = true;
}

bool PlayerStateSystem::reset_pvp_kill_record(PlayerEntity& entity) {
  // A window start of 0.0 means that no window is open, so the next kill opens a new one.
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

bool PlayerStateSystem::trigger_pz_block_pve(CombatTimers& timers, PlayerEntity& entity,
                                             std::int64_t now_ms) {
  // Restarted before the state check, so the deadline moves even when the block is already shown
  // or a higher state hides it.
  timers.pz_block_pve_expires_at_ms = now_ms + PZ_BLOCK_PVE_DURATION_MS;
  if (entity.combat_state != NORMAL)
    return false;
  entity.combat_state = PZ_BLOCK_PVE;
  return true;
}

bool PlayerStateSystem::trigger_pz_block_pvp(CombatTimers& timers, PlayerEntity& entity,
                                             std::int64_t now_ms) {
  // can_logout reads this deadline, so it has to move even for a player who already shows a skull.
  timers.pz_block_pvp_expires_at_ms = now_ms + PZ_BLOCK_PVP_DURATION_MS;
  if (entity.combat_state != NORMAL && entity.combat_state != PZ_BLOCK_PVE)
    return false;
  entity.combat_state = PZ_BLOCK_PVP;
  return true;
}

bool PlayerStateSystem::trigger_pk_white(CombatTimers& timers, PlayerEntity& entity,
                                         std::int64_t now_ms) {
  timers.pk_white_expires_at_ms = now_ms + PK_WHITE_DURATION_MS;
  // A player already showing white gets a fresh 15 minutes but false, since the shown state did
  // not change.
  if (entity.combat_state != NORMAL && entity.combat_state != PZ_BLOCK_PVE &&
      entity.combat_state != PZ_BLOCK_PVP) {
    return false;
  }
  entity.combat_state = PK_WHITE;
  return true;
}

bool PlayerStateSystem::register_pvp_kill(PlayerEntity& entity, double now_unix) {
  entity.pvp_kills_total += 1;
  // The window is fixed at its first kill and does not slide: with a start at 1000, a kill at
  // 87399 still counts in it and one at 87400 starts over at 1. A skull already shown is not
  // removed by the restart.
  if (entity.pvp_kill_window_started_at == 0.0 ||
      now_unix - entity.pvp_kill_window_started_at >= PVP_KILL_WINDOW_SECONDS) {
    entity.pvp_kill_count = 0;
    entity.pvp_kill_window_started_at = now_unix;
  }
  // Starting from NORMAL, the tenth kill in a window stores 10 and gives red, the eleventh stores
  // 11 and gives black. Later kills stay at 11, while the total above keeps growing.
  entity.pvp_kill_count = std::min(entity.pvp_kill_count + 1, BLACK_SKULL_KILL_THRESHOLD);
  const PlayerCombatState skull = skull_for_kill_count(entity.pvp_kill_count);
  // The states rise in the order of the enumeration (DEAD, never entered, above all): a skull
  // the killer already shows or exceeds stays as it is.
  if (skull == NORMAL || entity.combat_state >= skull)
    return false;
  entity.combat_state = skull;
  // A black skull runs from the red skull's start.
  if (skull == PK_RED)
    entity.pvp_skull_active_since = now_unix;
  return true;
}

PlayerStateSystem::PlayerCombatState
PlayerStateSystem::skull_for_kill_count(std::int64_t kill_count) {
  // The higher threshold must be tested first, since a count that earns black also passes the red
  // test.
  if (kill_count >= BLACK_SKULL_KILL_THRESHOLD)
    return PK_BLACK;
  if (kill_count >= RED_SKULL_KILL_THRESHOLD)
    return PK_RED;
  return NORMAL;
}

bool PlayerStateSystem::update_pz_state(bool& is_in_pz, bool on_protection_tile) {
  if (is_in_pz == on_protection_tile)
    return false;
  is_in_pz = on_protection_tile;
  return true;
}

bool PlayerStateSystem::is_login_protected(const CombatTimers& timers, std::int64_t now_ms) {
  // Relies on the deadline alone, so protection is over at its deadline even before
  // tick_login_protect has cleared the flag.
  return now_ms < timers.login_protect_expires_at_ms;
}

bool PlayerStateSystem::cancel_login_protect(CombatTimers& timers, std::int64_t now_ms) {
  if (!is_login_protected(timers, now_ms))
    return false;
  // Protection lasts while now is below the deadline, so setting it to now ends it at once.
  // Clearing the flag keeps tick_login_protect from reporting the same end again.
  timers.login_protect_expires_at_ms = now_ms;
  timers.login_protected = false;
  return true;
}

} // namespace kasdor
