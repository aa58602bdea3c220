/*
 * Looks vocations up in a constant table where the row index is the vocation number, from 0 for
 * Knight to 3 for Sorcerer, so reordering rows changes what stored numbers mean.
 */
#include "shared/data/vocation_data.hpp"

#include "shared/data/skill_data.hpp"

namespace kasdor {

namespace {

// Skill multiplier columns: fist, club, sword, axe, distance, shielding, magic.
constexpr std::array<VocationEntry, 4> DATA = {{
    {"Knight", 15, 5, 25, {4, 3.0, 2, 3.0}, {1.0, 1.0, 1.0, 1.0, 0.3, 1.0, 0.1}},
    {"Archer", 10, 15, 20, {3, 3.0, 4, 3.0}, {0.4, 0.4, 0.4, 0.4, 1.0, 0.7, 0.4}},
    {"Healer", 5, 30, 10, {2, 3.0, 6, 3.0}, {0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 1.0}},
    {"Sorcerer", 5, 30, 10, {2, 3.0, 6, 3.0}, {0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 1.0}},
}};

} // namespace

double VocationEntry::skill_multiplier(std::string_view skill_name) const {
  for (std::size_t i = 0; i < SkillData::SKILLS.size(); ++i) {
    // The position in SKILLS picks the column: "shielding" is index 5, which gives Archer 0.7. An
    // unknown name gets the neutral 1.0.
    if (SkillData::SKILLS[i] == skill_name)
      return skill_multipliers[i];
  }
  return 1.0;
}

bool VocationData::has(std::int64_t vocation) {
  return vocation >= 0 && vocation < static_cast<std::int64_t>(DATA.size());
}

const VocationEntry* VocationData::find(std::int64_t vocation) {
  // The range check must come before the cast, which would turn -1 into a huge index.
  return has(vocation) ? &DATA[static_cast<std::size_t>(vocation)] : nullptr;
}

std::string_view VocationData::display_name(std::int64_t vocation) {
  const VocationEntry* entry = find(vocation);
  return entry ? entry->name : std::string_view{};
}

} // namespace kasdor
