#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

// What the worn items add to a character's statistics.
struct EquipmentBonuses {
  std::int64_t attack = 0;
  double attack_speed = 1.0; // the weapon's; 1.0 unarmed
  std::int64_t defense = 0;
  std::int64_t armor = 0;    // helmet, armor, legs and boots together
  double speed = 0.0;        // the boots'
  std::int64_t capacity = 0; // extra backpack slots
};

class EquipmentSystem {
public:
  // Reads an EquipmentSet (slot name -> ItemEntry or nil); changes nothing.
  static EquipmentBonuses calculate_bonuses(const Dictionary& equipment);
};

} // namespace kasdor
