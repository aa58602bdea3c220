/*
 * Rolls a heal between two bounds that grow with character and magic level, each truncated before
 * its base amount is added.
 */
#include "shared/config/heal_formula.hpp"

#include "platform/rng.hpp"
#include "shared/config/whole_numbers.hpp"

namespace kasdor {

std::int64_t HealFormula::roll(std::int64_t char_level, std::int64_t magic_level,
                               double magic_factor_min, double magic_factor_max,
                               std::int64_t base_min, std::int64_t base_max) {
  const double level_part = static_cast<double>(char_level) * LEVEL_FACTOR;
  const double magic = static_cast<double>(magic_level);
  const std::int64_t low =
      whole_numbers::truncate(level_part + magic * magic_factor_min) + base_min;
  std::int64_t high = whole_numbers::truncate(level_part + magic * magic_factor_max) + base_max;
  // Crossed factors or bases would reverse the range; bounds of 30 and 25 become 30 and 30.
  if (high < low)
    high = low;
  return Rng::randi_range(low, high);
}

} // namespace kasdor
