#pragma once

#include <cstdint>

namespace kasdor {

struct PlayerEntity;

// Fighting spends stamina (the bonus pool first), rest refills the normal pool.
class StaminaSystem {
public:
  static constexpr double MAX_STAMINA_MINUTES = 42.0 * 60.0;
  static constexpr double CONSUME_RATE_PER_MIN = 1.0;
  static constexpr double RECOVERY_RATE_PER_MIN = 0.45;
  static constexpr std::int64_t CONSUME_GRACE_MS = 5000;
  static constexpr std::int64_t RECOVERY_BLOCK_GRACE_MS = 5000;

  // The two instants are the session's monotonic ms of the last damaging hit and the last
  // combat activity. True when a stamina value changed.
  static bool tick(PlayerEntity& player, std::int64_t last_valid_hit_dealt_ms,
                   std::int64_t last_combat_activity_ms, std::int64_t now_ms, double delta);
  static bool is_bonus_active(const PlayerEntity& player);
  // After a changing tick: true when the whole-minute total or the bonus state differs from
  // the values of the last update sent, which it then replaces.
  static bool take_push(const PlayerEntity& player, std::int64_t& last_pushed_minutes,
                        bool& last_pushed_bonus_active);
};

} // namespace kasdor
