#pragma once

#include <cstdint>

namespace kasdor {

class ExperienceFormula {
public:
  // Experience that fills a level: 100 * level^1.5, truncated.
  static std::int64_t max_xp_for_level(std::int64_t level);
};

} // namespace kasdor
