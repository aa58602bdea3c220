/*
 * Computes an exponential experience curve: level 10 needs 50, level 11 55.
 */
#include "shared/config/skill_formula.hpp"

#include <cmath>

namespace kasdor {

double SkillFormula::exp_required(std::int64_t skill_level) {
  return std::round(BASE * std::pow(GROWTH, static_cast<double>(skill_level - 10)));
}

} // namespace kasdor
