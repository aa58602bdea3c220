/*
 * Computes the experience that fills a level; level 4 takes 100 * 8 = 800.
 */
#include "shared/config/experience_formula.hpp"

#include <cmath>

#include "shared/config/whole_numbers.hpp"

namespace kasdor {

std::int64_t ExperienceFormula::max_xp_for_level(std::int64_t level) {
  return whole_numbers::truncate(100.0 * std::pow(static_cast<double>(level), 1.5));
}

} // namespace kasdor
