/*
 * Builds the built-in monster rows and serves them by species name. The first call of instance()
 * runs the constructor, which passes the whole table through register_species. That fills a map
 * for lookup and a list that keeps the order, and the two must stay in step, because collecting
 * the item names walks the list and looks up each name in the map. An unknown species gets the
 * slime row, so that row has to exist.
 */
#include "shared/data/monster_registry.hpp"

#include "shared/data/vocation_data.hpp"

namespace kasdor {

namespace {

using Pattern = MonsterData::AttackPattern;

// The rows of the seven species. Damage bounds are the base bounds plus the base defence of a
// character, so that a fresh character takes the base damage after its own defence.
MonsterData row(std::string species, std::int64_t hp, std::int64_t defense, std::int64_t hit_chance,
                std::int64_t min_base, std::int64_t max_base, std::int64_t xp,
                std::int64_t min_gold, std::int64_t max_gold, double flee,
                std::vector<MonsterData::DropChance> drops) {
  MonsterData m;
  m.species = std::move(species);
  m.max_hp = hp;
  m.defense = defense;
  m.hit_chance = hit_chance;
  // For the slime's base 0 to 12 this stores BASE_DEFENSE to 12 + BASE_DEFENSE; taking off the
  // same defence gives 0 to 12 again.
  m.min_damage = min_base + VocationData::BASE_DEFENSE;
  m.max_damage = max_base + VocationData::BASE_DEFENSE;
  m.xp_reward = xp;
  m.min_gold = min_gold;
  m.max_gold = max_gold;
  m.flee_hp_percent = flee;
  m.drop_table = std::move(drops);
  // 192 / 6 makes a tile 32 units. This replaces the record's default of 150 for rows built here.
  m.sight_range = 192.0; // 6 tiles
  m.chase_range = 192.0;
  return m;
}

std::vector<MonsterData> species_table() {
  std::vector<MonsterData> rows;
  rows.push_back(row("slime", 30, 0, 65, 0, 12, 40, 5, 15, 0.2,
                     {{"Small Health Potion", 20},
                      {"Small Mana Potion", 20},
                      {"Slime Jelly", 10},
                      {"Bow", 8},
                      {"Wand", 8},
                      {"Dagger", 1},
                      {"Green Backpack", 1}}));
  rows.push_back(row("red_slime", 150, 3, 70, 0, 60, 200, 25, 75, 0.15,
                     {{"Small Health Potion", 25},
                      {"Small Mana Potion", 25},
                      {"Slime Jelly", 25},
                      {"Leather Helmet", 1},
                      {"Leather Armor", 1},
                      {"Leather Legs", 1},
                      {"Leather Boots", 1},
                      {"Wooden Shield", 1}}));

  // Kept in a variable because row() has no parameters for the pattern, range and healing set
  // below. The heal of 225 is 15 percent of the 1500 hp.
  MonsterData devil =
      row("devil_slime", 1500, 5, 70, 50, 100, 2000, 250, 750, 0.1, {{"Spike Sword", 0.5}});
  devil.attack_pattern = Pattern::SPELL;
  devil.attack_range = 160.0; // 5 tiles
  devil.can_heal = true;
  devil.heal_chance_percent = 10.0;
  devil.heal_amount = 225;
  rows.push_back(devil);

  // Nine bronze items at 0.125 percent, each rolled by itself, give about a 1.12 percent chance of
  // at least one per kill.
  std::vector<MonsterData::DropChance> boss_drops;
  for (const char* item :
       {"Bronze Sword", "Bronze Bow", "Bronze Wand", "Bronze Shield", "Bronze Helmet",
        "Bronze Armor", "Bronze Legs", "Bronze Boots", "Bronze Gloves"}) {
    boss_drops.push_back({item, 0.125});
  }
  boss_drops.push_back({"Black BackPack", 1});
  MonsterData boss =
      row("slime_boss", 7500, 10, 70, 100, 200, 10000, 1250, 3750, 0.0, std::move(boss_drops));
  // 1200 seconds are 20 minutes; being above 0, the value takes the place of the default delay.
  boss.respawn_delay_sec = 1200.0;
  boss.gfb_chance_percent = 30.0;
  boss.can_cast_ultimate = true;
  boss.ultimate_chance_percent = 5.0;
  rows.push_back(boss);

  // The devil slime's base numbers times five, at four times the default speed.
  MonsterData worm =
      row("sand_worm", 7500, 5, 70, 250, 500, 10000, 1250, 3750, 0.1, {{"Bronze Bow", 0.5}});
  worm.speed = 80.0;
  rows.push_back(worm);

  rows.push_back(row("skeleton", 100, 5, 65, 0, 20, 60, 5, 15, 0.2, {}));

  // Built without row(), which would add BASE_DEFENSE to the damage bounds. The zeros are needed
  // because the record's defaults are not zero, for example 65 hit chance, 12 maximum damage and
  // 40 xp.
  MonsterData dummy;
  dummy.species = "training_dummy";
  dummy.max_hp = 999999;
  dummy.defense = 0;
  dummy.hit_chance = 0;
  dummy.min_damage = 0;
  dummy.max_damage = 0;
  dummy.xp_reward = 0;
  dummy.min_gold = 0;
  dummy.max_gold = 0;
  dummy.can_walk = false;
  dummy.can_target_players = false;
  dummy.can_retarget = false;
  dummy.can_flee = false;
  dummy.is_training_dummy = true;
  rows.push_back(dummy);
  return rows;
}

} // namespace

MonsterRegistry::MonsterRegistry() {
  for (MonsterData& m : species_table())
    register_species(std::move(m));
}

MonsterRegistry& MonsterRegistry::instance() {
  // A function-local static is constructed once, at the first call, even when several threads
  // arrive together.
  static MonsterRegistry registry;
  return registry;
}

void MonsterRegistry::register_species(MonsterData data) {
  // The key is copied first, since data is moved from on the next line. Only a new species is
  // added to the order list, so a replaced one keeps its place and is listed once.
  std::string key = data.species;
  auto [it, inserted] = _rows.insert_or_assign(key, std::move(data));
  if (inserted)
    _order.push_back(std::move(key));
}

// The reference points into the map. It stays valid when other species are added, but registering
// the same species again overwrites the row behind it.
const MonsterData& MonsterRegistry::get_data(std::string_view species) const {
  auto it = _rows.find(std::string(species));
  if (it != _rows.end())
    return it->second;
  return _rows.at("slime");
}

bool MonsterRegistry::has_species(std::string_view species) const {
  return _rows.count(std::string(species)) != 0;
}

std::vector<std::string> MonsterRegistry::all_species() const { return _order; }

// Setting a key twice leaves one entry: "Small Health Potion" drops from both slime and red_slime
// but is listed once.
Dictionary MonsterRegistry::get_all_drop_table_item_names() const {
  Dictionary names;
  for (const std::string& s : _order) {
    for (const MonsterData::DropChance& d : _rows.at(s).drop_table)
      names.set(d.item_name, true);
  }
  return names;
}

} // namespace kasdor
