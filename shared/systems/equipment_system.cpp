#include "shared/systems/equipment_system.hpp"

#include <array>
#include <string_view>

#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {

namespace {

// The item in a slot, or nullptr for an empty, missing or malformed slot.
const Dictionary* worn_item(const Dictionary& equipment, std::string_view slot) {
  const Variant* v = equipment.find(slot);
  return v && v->is_dictionary() ? &v->as_dictionary() : nullptr;
}

// Speeds from a record that are not finite count as absent, so a damaged item cannot
// make a character's speed NaN or infinite.
double finite_or_zero(const Dictionary& item, std::string_view key) {
  return readers::opt_finite_real(item, key).value_or(0.0);
}

} // namespace

EquipmentBonuses EquipmentSystem::calculate_bonuses(const Dictionary& equipment) {
  EquipmentBonuses b;
  if (const Dictionary* item = worn_item(equipment, "weapon")) {
    b.attack = readers::read_int(*item, "attack");
    b.attack_speed = WeaponData::get_attack_speed(Variant(*item));
  }
  if (const Dictionary* item = worn_item(equipment, "shield")) {
    b.defense = readers::read_int(*item, "defense");
  }
  static constexpr std::array<std::string_view, 4> ARMOUR_SLOTS = {"helmet", "armor", "legs",
                                                                   "boots"};
  for (std::string_view slot : ARMOUR_SLOTS) {
    const Dictionary* item = worn_item(equipment, slot);
    if (!item)
      continue;
    // A piece without its own armour value counts its defense instead.
    if (const Variant* armor = item->find("armor"); armor && armor->is_int()) {
      b.armor = whole_numbers::add(b.armor, armor->as_int());
    } else {
      b.armor = whole_numbers::add(b.armor, readers::read_int(*item, "defense"));
    }
  }
  if (const Dictionary* item = worn_item(equipment, "boots")) {
    b.speed = finite_or_zero(*item, "speed_bonus");
  }
  if (const Dictionary* item = worn_item(equipment, "backpack")) {
    b.capacity = readers::read_int(*item, "capacity_bonus");
  }
  return b;
}

} // namespace kasdor
