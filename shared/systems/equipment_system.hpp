#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// What `equip` did. The caller moves the units: it takes `consumed_quantity` from the source
// entry and puts `previous_item` back into the backpack.
struct EquipOutcome {
  bool success = false;
  Variant previous_item;              // the entry that left the slot; nil when none
  std::int64_t consumed_quantity = 0; // 1 for a piece, the units moved for ammunition
  std::string reason;                 // "" on success
};

class EquipmentSystem {
public:
  // No item is kept from any vocation.
  static bool can_vocation_equip(const Dictionary& item, std::int64_t vocation);
  // One of the eight slot names.
  static bool is_slot_name(std::string_view slot);
  // Puts a copy of the entry into its slot of the EquipmentSet. Ammunition merges into a stack
  // of its name, up to AMMO_SLOT_MAX_STACK, or replaces another stack; units that do not fit
  // stay with the caller. An entry whose `slot` is no slot name is refused "not_equippable",
  // so the set never grows a ninth key. A refusal changes nothing.
  static EquipOutcome equip(Dictionary& equipment, const Dictionary& item, std::int64_t vocation);
  // The entry that was in the slot, which becomes empty; nil (and nothing changed) for an
  // empty slot or a name that is no slot.
  static Variant unequip(Dictionary& equipment, std::string_view slot);
  // Reads an EquipmentSet (slot name -> ItemEntry or nil); changes nothing.
  static EquipmentBonuses calculate_bonuses(const Dictionary& equipment);
};

} // namespace kasdor
