/*
 * Spends a player's stamina after recent hits and restores it after a rest from combat. Each tick
 * does at most one of the two, and the spending window takes precedence. take_push then tells
 * whether the visible values have changed since the last push.
 */
#include "shared/systems/stamina_system.hpp"

#include <algorithm>

#include "shared/config/whole_numbers.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {

bool StaminaSystem::tick(PlayerEntity& player, std::int64_t last_valid_hit_dealt_ms,
                         std::int64_t last_combat_activity_ms, std::int64_t now_ms, double delta) {
  if (whole_numbers::subtract(now_ms, last_valid_hit_dealt_ms) <= CONSUME_GRACE_MS) {
    // The rate is per minute and delta in seconds.
    const double spend = CONSUME_RATE_PER_MIN * delta / 60.0;
    // The whole amount comes from one pool: nothing spills over into the normal one.
    double& pool =
        player.bonus_stamina_minutes > 0.0 ? player.bonus_stamina_minutes : player.stamina_minutes;
    // With both pools empty the tick ends here, without trying to recover.
    if (!(pool > 0.0))
      return false;
    pool = std::max(pool - spend, 0.0);
    return true;
  }
  if (whole_numbers::subtract(now_ms, last_combat_activity_ms) > RECOVERY_BLOCK_GRACE_MS &&
      player.stamina_minutes < MAX_STAMINA_MINUTES) {
    // Only the normal pool recovers.
    player.stamina_minutes = std::min(player.stamina_minutes + RECOVERY_RATE_PER_MIN * delta / 60.0,
                                      MAX_STAMINA_MINUTES);
    return true;
  }
  return false;
}

bool StaminaSystem::is_bonus_active(const PlayerEntity& player) {
  return player.bonus_stamina_minutes > 0.0;
}

bool StaminaSystem::take_push(const PlayerEntity& player, std::int64_t& last_pushed_minutes,
                              bool& last_pushed_bonus_active) {
  // Compares whole minutes of the sum: falling from 10.9 to 10.2 reports nothing, 9.9 does.
  const std::int64_t minutes =
      whole_numbers::truncate(player.stamina_minutes + player.bonus_stamina_minutes);
  const bool bonus = is_bonus_active(player);
  if (minutes == last_pushed_minutes && bonus == last_pushed_bonus_active)
    return false;
  // Stored before returning, so the same change is reported once.
  last_pushed_minutes = minutes;
  last_pushed_bonus_active = bonus;
  return true;
}

} // namespace kasdor
