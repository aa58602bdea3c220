#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

struct PlayerEntity;

// Paid training time: purchase, the countdown and the dummy's skill factor.
class TrainingSystem {
public:
  // TrainingPurchaseResult: {success, reason} and on success gold and training_seconds.
  static Dictionary buy_hours(PlayerEntity& player, std::int64_t hours);
  static bool has_training(const PlayerEntity& player);
  static std::int64_t get_remaining_seconds(const PlayerEntity& player);
  // Gathers delta seconds in tick_accum and takes each whole one off the time left; true when at
  // least one was taken. A remainder stays gathered, also once the time has run out.
  static bool tick(PlayerEntity& player, double& tick_accum, double delta);
  static double apply_dummy_skill_multiplier(double multiplier);
};

} // namespace kasdor
