#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

// A living thing that can fight; the rules of damage, conditions and experience take an Entity
// so that one rule serves players and monsters alike.
struct Entity {
  double hp = 0.0;
  double max_hp = 0.0;
  double mana = 0.0;
  double max_mana = 0.0;
  std::int64_t level = 1;
  double xp = 0.0;
  double max_xp = 100.0;
  double speed = 0.0;
  std::int64_t defense = 0;
  std::int64_t armor = 0;
  Dictionary skills; // SkillSet: skill name -> {level, exp, exp_to_next}
  std::int64_t capacity = 0;
  Dictionary equipment; // EquipmentSet: slot name -> ItemEntry dictionary or nil
  Array states;         // ConditionEntry dictionaries

  virtual ~Entity() = default;

  bool is_dead() const { return hp <= 0.0; }

  // The fields above, in order.
  virtual Dictionary to_dict() const;
  // Each key that names a field and holds a value of its type sets it; other keys are ignored.
  virtual void apply_dict(const Dictionary& d);
};

} // namespace kasdor
