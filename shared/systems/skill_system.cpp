#include "shared/systems/skill_system.hpp"

#include <algorithm>

#include "shared/config/skill_formula.hpp"

namespace kasdor {

bool SkillSystem::is_skill(std::string_view name) {
  return std::find(SKILLS.begin(), SKILLS.end(), name) != SKILLS.end();
}

Dictionary SkillSystem::default_skill(std::string_view name) {
  std::int64_t level = name == "magic" ? 0 : 10;
  Dictionary entry;
  entry.set("level", level);
  entry.set("exp", 0.0);
  entry.set("exp_to_next", SkillFormula::exp_required(level));
  return entry;
}

Dictionary SkillSystem::default_skills() {
  Dictionary set;
  for (std::string_view name : SKILLS) set.set(name, default_skill(name));
  return set;
}

}  // namespace kasdor
