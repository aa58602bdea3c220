#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/monster_data.hpp"

namespace kasdor {

// What one loot roll of a slain monster gave.
struct LootRoll {
  std::int64_t gold = 0;
  Array items; // item names in drop-table order, each at most once
};

// Loot rules shared by client and server: pickup ranges, percent rolls, the kill's loot roll
// and the sentence that tells a player what was looted.
class LootSystem {
public:
  static constexpr double CLICK_PICKUP_RANGE = 80.0;
  static constexpr double HOTKEY_PICKUP_RANGE = 40.0;

  static bool can_pickup(double distance, double max_range);
  // True when a uniform draw from 0 to 100 is at most the percent.
  static bool roll_chance(double chance_percent);
  // Gold uniform between the bounds (both included); each table entry rolled by itself.
  static LootRoll roll_loot(std::int64_t min_gold, std::int64_t max_gold,
                            const std::vector<MonsterData::DropChance>& drop_table);
  // "You have looted a Dagger and 100 gold coins."; empty when nothing was looted. Only
  // `name` and `quantity` of the entries are read.
  static std::string format_loot_message(const Array& entries, std::int64_t gold);
  // A bag's entry as it goes into a backpack: the equipment catalogue's row of that name with
  // the bag's quantity, or only the name and quantity for anything else.
  static Dictionary backpack_entry_from_bag(std::string_view name, std::int64_t quantity);
  static Dictionary backpack_entry_from_bag(const Variant& bag_entry);
  // A bag entry's name ("" when the entry is no record) and quantity (1 when it has none).
  static std::string bag_entry_name(const Variant& bag_entry);
  static std::int64_t bag_entry_quantity(const Variant& bag_entry);
};

} // namespace kasdor
