/*
 * Holds the fixed equipment catalogue and reads weapon type, reach and attack speed out of item
 * values of any shape. Small builders turn a few arguments into item dictionaries, and the
 * catalogue made from them is built once and shared by reference. The readers give a default, not
 * an error, for a value that is no dictionary or lacks the key. Reach falls back on the weapon
 * type when an item has no range of its own, as is the case for every catalogue row.
 */
#include "shared/data/weapon_data.hpp"

#include <algorithm>
#include <cmath>

#include "platform/readers.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/config/whole_numbers.hpp"

namespace kasdor {

namespace {

Dictionary weapon(const char* name, const char* type, int attack, double attack_speed) {
  return {{"name", name},
          {"slot", "weapon"},
          {"weapon_type", type},
          {"attack", attack},
          {"attack_speed", attack_speed},
          {"quantity", 1}};
}
Dictionary shield(const char* name, int defense) {
  return {{"name", name}, {"slot", "shield"}, {"defense", defense}, {"quantity", 1}};
}
Dictionary worn(const char* name, const char* slot, int armor) {
  return {{"name", name}, {"slot", slot}, {"armor", armor}, {"quantity", 1}};
}
Dictionary boots(const char* name, int armor, double speed_bonus) {
  return {{"name", name},
          {"slot", "boots"},
          {"armor", armor},
          {"speed_bonus", speed_bonus},
          {"quantity", 1}};
}
Dictionary backpack(const char* name, int capacity_bonus) {
  return {
      {"name", name}, {"slot", "backpack"}, {"capacity_bonus", capacity_bonus}, {"quantity", 1}};
}

// Names must stay unique: the lookup by name stops at the first match, so a later row of the same
// name could not be reached.
std::vector<Dictionary> build_catalog() {
  return {
      weapon("Spike Sword", "sword", 10, 1.0),
      weapon("Battle Axe", "axe", 12, 0.9),
      weapon("Mace", "club", 11, 1.0),
      weapon("Bow", "distance", 8, 1.2),
      weapon("Wand", "wand", 6, 1.0),
      weapon("Dagger", "sword", 7, 1.4),
      shield("Wooden Shield", 4),
      worn("Leather Helmet", "helmet", 2),
      worn("Leather Armor", "armor", 4),
      worn("Leather Legs", "legs", 2),
      boots("Leather Boots", 1, 4.0),
      weapon("Bronze Sword", "sword", 20, 1.0),
      weapon("Bronze Bow", "distance", 16, 1.2),
      weapon("Bronze Wand", "wand", 12, 1.0),
      shield("Bronze Shield", 8),
      worn("Bronze Helmet", "helmet", 4),
      worn("Bronze Armor", "armor", 8),
      worn("Bronze Legs", "legs", 4),
      boots("Bronze Boots", 2, 8.0),
      backpack("Soldier Backpack", 5),
      backpack("Blue Backpack", 10),
      backpack("Green Backpack", 15),
      backpack("Black BackPack", 20),
      backpack("Adventures Backpack", 25),
      Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 500}},
  };
}

} // namespace

std::int64_t WeaponData::default_range_tiles(WeaponType type) {
  switch (type) {
  case WeaponType::DISTANCE:
    return 5;
  case WeaponType::WAND:
    return 3;
  default:
    return 1;
  }
}

const std::vector<Dictionary>& WeaponData::equipment_catalog() {
  // Built at the first call and kept until the program ends, so references to the list and its
  // rows stay valid for callers.
  static const std::vector<Dictionary> catalog = build_catalog();
  return catalog;
}

WeaponData::WeaponType WeaponData::get_weapon_type(const Variant& item) {
  if (!item.is_dictionary())
    return WeaponType::NONE;
  const Dictionary& d = item.as_dictionary();
  const std::string type = readers::read_string(d, "weapon_type");
  if (type == "sword" || type == "melee")
    return WeaponType::SWORD;
  if (type == "axe")
    return WeaponType::AXE;
  if (type == "club")
    return WeaponType::CLUB;
  if (type == "distance")
    return WeaponType::DISTANCE;
  if (type == "wand")
    return WeaponType::WAND;
  // An unknown or missing type still counts as a sword when the item sits in the weapon slot:
  // {"slot": "weapon"} gives SWORD, a shield gives NONE.
  return readers::read_string(d, "slot") == "weapon" ? WeaponType::SWORD : WeaponType::NONE;
}

std::int64_t WeaponData::get_range_tiles(const Variant& item) {
  if (item.is_dictionary()) {
    // A range that is not a finite number counts as absent.
    if (auto range = readers::opt_finite_real(item.as_dictionary(), "range")) {
      // The item's range is in world units, not tiles: a range of 2 * TILE_SIZE gives 2. The
      // result is not clamped.
      return whole_numbers::round_half_away(*range / TileGridConfig::TILE_SIZE);
    }
  }
  return default_range_tiles(get_weapon_type(item));
}

double WeaponData::get_attack_speed(const Variant& item) {
  if (!item.is_dictionary())
    return 1.0;
  const double speed = readers::opt_finite_real(item.as_dictionary(), "attack_speed").value_or(1.0);
  // The default has to replace a non-finite speed before this, as clamp would let NaN through. The
  // Battle Axe's 0.9 passes unchanged, 3.0 becomes 2.0 and 0.1 becomes 0.5.
  return std::clamp(speed, 0.5, 2.0);
}

Dictionary WeaponData::get_equipment_template(std::string_view item_name) {
  for (const Dictionary& row : equipment_catalog()) {
    if (readers::read_string(row, "name") == item_name)
      return row;
  }
  return {};
}

} // namespace kasdor
