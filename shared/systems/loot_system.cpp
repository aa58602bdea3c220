/*
 * Rolls the loot of a kill, words the message about it and turns bag entries into backpack
 * entries. Gold and each drop are drawn through Rng. The message and the conversion both treat a
 * missing quantity as 1, the same default that InventorySystem uses when it merges or removes
 * entries.
 */
#include "shared/systems/loot_system.hpp"

#include <cctype>

#include "platform/readers.hpp"
#include "platform/rng.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {

namespace {

std::string with_article(const std::string& name) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values; an
  // empty name yields '\0' and so gets "a ".
  const char first =
      name.empty() ? '\0'
                   : static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
  const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
  return std::string(vowel ? "an " : "a ") + name;
}

std::string plural(const std::string& name) {
  // A name that already ends in "s" stays as it is, so "Arrows" does not become "Arrowss".
  if (!name.empty() && name.back() == 's')
    return name;
  return name + "s";
}

} // namespace

bool LootSystem::can_pickup(double distance, double max_range) { return distance <= max_range; }

bool LootSystem::roll_chance(double chance_percent) { return Rng::chance_percent(chance_percent); }

LootRoll LootSystem::roll_loot(std::int64_t min_gold, std::int64_t max_gold,
                               const std::vector<MonsterData::DropChance>& drop_table) {
  LootRoll roll;
  // Equal (or reversed) bounds leave nothing to draw.
  roll.gold = max_gold > min_gold ? Rng::randi_range(min_gold, max_gold) : min_gold;
  for (const MonsterData::DropChance& drop : drop_table) {
    // Every drop has its own draw, so one kill can give several items or none, and the chances in
    // the table need not add up to 100.
    if (roll_chance(drop.chance_percent))
      roll.items.emplace_back(drop.item_name);
  }
  return roll;
}

// Collects the phrases first, because the joining word depends on which one is last. A Dagger, 3
// of Arrow and 100 gold give "You have looted a Dagger, 3 Arrows and 100 gold coins."
std::string LootSystem::format_loot_message(const Array& entries, std::int64_t gold) {
  std::vector<std::string> parts;
  for (const Variant& entry : entries) {
    // Declared outside the conditional so that the reference item can bind to it for the whole
    // pass.
    const Dictionary empty;
    const Dictionary& item = entry.is_dictionary() ? entry.as_dictionary() : empty;
    const std::string name = readers::read_string(item, "name");
    const std::int64_t quantity = readers::read_int(item, "quantity", 1);
    parts.push_back(quantity <= 1 ? with_article(name)
                                  : std::to_string(quantity) + " " + plural(name));
  }
  if (gold > 0)
    parts.push_back(std::to_string(gold) + (gold == 1 ? " gold coin" : " gold coins"));
  if (parts.empty())
    return "";
  std::string joined = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    joined += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  }
  return "You have looted " + joined + ".";
}

Dictionary LootSystem::backpack_entry_from_bag(std::string_view name, std::int64_t quantity) {
  Dictionary entry = WeaponData::get_equipment_template(name);
  // An empty template means the catalogue has no such equipment. The entry then has no "slot",
  // which makes it stackable for InventorySystem::is_stackable.
  if (entry.empty())
    entry.set("name", name);
  // Set last so that the bag's quantity replaces one the template may carry.
  entry.set("quantity", quantity);
  return entry;
}

Dictionary LootSystem::backpack_entry_from_bag(const Variant& bag_entry) {
  return backpack_entry_from_bag(bag_entry_name(bag_entry), bag_entry_quantity(bag_entry));
}

std::string LootSystem::bag_entry_name(const Variant& bag_entry) {
  return bag_entry.is_dictionary() ? readers::read_string(bag_entry.as_dictionary(), "name") : "";
}

std::int64_t LootSystem::bag_entry_quantity(const Variant& bag_entry) {
  return bag_entry.is_dictionary() ? readers::read_int(bag_entry.as_dictionary(), "quantity", 1)
                                   : 1;
}

} // namespace kasdor
