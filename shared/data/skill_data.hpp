#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// The seven skills and where a new character starts them. A SkillEntry is a dictionary
// {level, exp, exp_to_next}; a SkillSet maps each skill name to one, in the order of SKILLS.
class SkillData {
public:
  static constexpr std::array<std::string_view, 7> SKILLS = {
      "fist", "club", "sword", "axe", "distance", "shielding", "magic"};

  // The entry at that level holding exp, with the experience that fills the level.
  static Dictionary entry(std::int64_t level, double exp);
  // The entry at the skill's starting level (10, magic 0).
  static Dictionary default_skill(std::string_view name);
  // The seven skills in their order, at their starting levels.
  static Dictionary default_skills();
};

} // namespace kasdor
