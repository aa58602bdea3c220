#pragma once

#include <cstdint>

namespace kasdor {

class HealFormula {
public:
  static constexpr double LEVEL_FACTOR = 0.2;

  // A heal amount rolled between the bounds that level and magic level give.
  static std::int64_t roll(std::int64_t char_level, std::int64_t magic_level,
                           double magic_factor_min, double magic_factor_max, std::int64_t base_min,
                           std::int64_t base_max);
};

} // namespace kasdor
