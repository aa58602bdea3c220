#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// The equipment catalogue and the weapon properties read from any item value.
class WeaponData {
public:
  enum class WeaponType : std::int64_t {
    NONE = 0,
    SWORD = 1,
    AXE = 2,
    CLUB = 3,
    DISTANCE = 4,
    WAND = 5
  };

  static constexpr std::int64_t AMMO_SLOT_MAX_STACK = 500;

  // Reach in tiles (Chebyshev distance) of a weapon type without its own range.
  static std::int64_t default_range_tiles(WeaponType type);

  // The 25 item templates, in catalogue order.
  static const std::vector<Dictionary>& equipment_catalog();

  // Items may be an ItemEntry dictionary, nil (an empty slot) or any other value.
  static WeaponType get_weapon_type(const Variant& item);
  static std::int64_t get_range_tiles(const Variant& item);
  // Attacks per second, clamped to 0.5..2.0.
  static double get_attack_speed(const Variant& item);
  // A copy of the first row with exactly that name; empty when none has it.
  static Dictionary get_equipment_template(std::string_view item_name);
};

} // namespace kasdor
