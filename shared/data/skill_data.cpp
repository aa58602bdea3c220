/*
 * Builds skill dictionaries: default_skills() calls default_skill() for each name, and that calls
 * entry(), which derives exp_to_next from the level.
 */
#include "shared/data/skill_data.hpp"

#include "shared/config/skill_formula.hpp"

namespace kasdor {

Dictionary SkillData::entry(std::int64_t level, double exp) {
  Dictionary d;
  d.set("level", level);
  d.set("exp", exp);
  d.set("exp_to_next", SkillFormula::exp_required(level));
  return d;
}

Dictionary SkillData::default_skill(std::string_view name) {
  // Any name but "magic" starts at 10, even one outside SKILLS.
  return entry(name == "magic" ? 0 : 10, 0.0);
}

Dictionary SkillData::default_skills() {
  Dictionary set;
  for (std::string_view name : SKILLS)
    set.set(name, default_skill(name));
  return set;
}

} // namespace kasdor
