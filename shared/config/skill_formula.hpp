#pragma once

#include <cstdint>

namespace kasdor {

class SkillFormula {
public:
  static constexpr double BASE = 50.0;
  static constexpr double GROWTH = 1.1;

  // Skill experience that fills a skill level: BASE * GROWTH^(level - 10), rounded half away
  // from zero.
  static double exp_required(std::int64_t skill_level);
};

} // namespace kasdor
