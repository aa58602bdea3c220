#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

struct PlayerEntity;

// Paid training time: purchase and the dummy's skill factor.
class TrainingSystem {
 public:
  // TrainingPurchaseResult: {success, reason} and on success gold and training_seconds.
  static Dictionary buy_hours(PlayerEntity& player, std::int64_t hours);
  static bool has_training(const PlayerEntity& player);
  static double apply_dummy_skill_multiplier(double multiplier);
};

}  // namespace kasdor
