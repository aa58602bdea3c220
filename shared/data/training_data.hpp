/*
 * Holds the training room's numbers as compile-time constants, so no object is needed to use them.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class TrainingData {
public:
  static constexpr std::int64_t GOLD_PER_HOUR = 100000;
  static constexpr std::int64_t MIN_HOURS = 1;
  // At GOLD_PER_HOUR, 24 hours come to 2,400,000 gold.
  static constexpr std::int64_t MAX_HOURS = 24;
  static constexpr std::int64_t SECONDS_PER_HOUR = 3600;
  static constexpr double SKILL_EFFICIENCY_MULTIPLIER = 0.5;
  static constexpr std::string_view FLOOR_ID = "training_area";
  static constexpr Vector2 ROOM_ENTRY_POSITION{-560.0f, 80.0f};
  static constexpr Vector2 EXIT_POSITION{95.0f, -1.0f};
};

} // namespace kasdor
