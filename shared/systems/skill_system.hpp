#pragma once

#include <array>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class SkillSystem {
 public:
  static constexpr std::array<std::string_view, 7> SKILLS = {"fist",     "club",      "sword", "axe",
                                                             "distance", "shielding", "magic"};

  static bool is_skill(std::string_view name);
  // {level, exp, exp_to_next} at the skill's starting level (10, magic 0).
  static Dictionary default_skill(std::string_view name);
  // The seven skills in their order, at their starting levels.
  static Dictionary default_skills();
};

}  // namespace kasdor
