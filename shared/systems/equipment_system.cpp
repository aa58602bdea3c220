#include "shared/systems/equipment_system.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/player_entity.hpp"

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

EquipOutcome refused(const char* reason) {
  EquipOutcome out;
  out.reason = reason;
  return out;
}

EquipOutcome equip_ammunition(Dictionary& equipment, const Dictionary& item) {
  const std::int64_t source = readers::read_int(item, "quantity", 1);
  const Dictionary* held = worn_item(equipment, "ammo");
  if (held && readers::read_string(*held, "name") == readers::read_string(item, "name")) {
    const std::int64_t in_slot = readers::read_int(*held, "quantity", 1);
    std::int64_t room = 0;
    // A stored stack so far below zero that the room overflows is as full as a full one.
    if (__builtin_sub_overflow(WeaponData::AMMO_SLOT_MAX_STACK, in_slot, &room) || room <= 0)
      return refused("ammo_slot_full");
    const std::int64_t moved = std::min(source, room);
    Dictionary merged = *held;
    merged.set("quantity", in_slot + moved);
    equipment.set("ammo", std::move(merged));
    EquipOutcome out;
    out.success = true;
    out.consumed_quantity = moved;
    return out;
  }
  EquipOutcome out;
  out.success = true;
  out.previous_item = held ? Variant(*held) : Variant();
  out.consumed_quantity = std::min(source, WeaponData::AMMO_SLOT_MAX_STACK);
  Dictionary stack = item;
  stack.set("quantity", out.consumed_quantity);
  equipment.set("ammo", std::move(stack));
  return out;
}

} // namespace

bool EquipmentSystem::can_vocation_equip(const Dictionary&, std::int64_t) { return true; }

bool EquipmentSystem::is_slot_name(std::string_view slot) {
  return std::any_of(std::begin(PlayerEntity::EQUIPMENT_SLOTS),
                     std::end(PlayerEntity::EQUIPMENT_SLOTS),
                     [slot](const char* name) { return slot == name; });
}

EquipOutcome EquipmentSystem::equip(Dictionary& equipment, const Dictionary& item,
                                    std::int64_t vocation) {
  const std::optional<std::string> slot = readers::opt_string(item, "slot");
  // A slot no unequip can name (an old record, a death bag) would strand the item.
  if (!slot || !is_slot_name(*slot) || !can_vocation_equip(item, vocation))
    return refused("not_equippable");
  if (*slot == "ammo")
    return equip_ammunition(equipment, item);
  EquipOutcome out;
  out.success = true;
  const Dictionary* held = worn_item(equipment, *slot);
  out.previous_item = held ? Variant(*held) : Variant();
  out.consumed_quantity = 1;
  // One unit leaves the source, so the worn copy holds one, whatever the source said.
  Dictionary worn = item;
  worn.set("quantity", 1);
  equipment.set(*slot, std::move(worn));
  return out;
}

Variant EquipmentSystem::unequip(Dictionary& equipment, std::string_view slot) {
  if (!is_slot_name(slot) || !worn_item(equipment, slot))
    return Variant();
  Variant taken = *equipment.find(slot);
  equipment.set(slot, Variant());
  return taken;
}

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
