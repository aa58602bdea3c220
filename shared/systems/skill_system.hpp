#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

struct Entity;

struct SkillGain {
  bool leveled_up = false;
  std::int64_t new_level = 0;
  std::int64_t levels_gained = 0;
  bool operator==(const SkillGain&) const = default;
  // {leveled_up, new_level, levels_gained}.
  Dictionary to_dict() const;
};

class SkillSystem {
public:
  static constexpr double EXP_PER_HIT = 5.0;
  static constexpr double EXP_PER_BLOCK = 5.0;

  // One of SkillData::SKILLS.
  static bool is_skill(std::string_view name);

  // The skill that the item in the "weapon" slot trains; "fist" without a weapon.
  static std::string_view weapon_skill_for_attack(const Dictionary& equipment);
  // True when the "shield" slot holds anything; false when it is empty or missing.
  static bool has_shield_equipped(const Dictionary& equipment);
  // The vocation's factor for that skill; 1.0 for an unknown vocation or skill.
  static double vocation_multiplier(std::int64_t vocation, std::string_view skill_name);
  // Adds amount * multiplier; a name the entity's skill set lacks changes nothing.
  static SkillGain add_skill_exp(Entity& entity, std::string_view skill_name, double amount,
                                 double multiplier = 1.0);
  // The level of one skill, 0 when the set lacks it.
  static std::int64_t skill_level(const Entity& entity, std::string_view skill_name);

  // Rebuilds a stored skill set on the seven current names: older keys are renamed
  // ("melee" sword, "punch" fist, "defense" shielding) and lose their experience, unknown
  // keys are dropped and a later key wins over an earlier one of the same name.
  static Dictionary normalize_stored_skills(const Variant& stored);
};

} // namespace kasdor
