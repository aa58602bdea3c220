/*
 * Pins the monster data: the defaults of an empty record, the conversion to and from a dictionary,
 * and the species table held by the shared MonsterRegistry instance. The defaults matter for the
 * later tests, because a table row that leaves a field out shows the default instead. The registry
 * is only read here, through const references, so the tests do not depend on their order.
 */
#include "shared/data/monster_registry.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

using Pattern = MonsterData::AttackPattern;

TEST(MonsterData, EmptyDictionaryGivesEveryDefault) {
  const MonsterData m = MonsterData::from_dict({});
  EXPECT_EQ(m.max_hp, 30);
  EXPECT_EQ(m.defense, 0);
  EXPECT_EQ(m.hit_chance, 65);
  EXPECT_EQ(m.min_damage, 0);
  EXPECT_EQ(m.max_damage, 12);
  EXPECT_EQ(m.xp_reward, 40);
  EXPECT_EQ(m.min_gold, 5);
  EXPECT_EQ(m.max_gold, 15);
  EXPECT_DOUBLE_EQ(m.sight_range, 150.0);
  EXPECT_DOUBLE_EQ(m.chase_range, 150.0);
  EXPECT_DOUBLE_EQ(m.attack_range, 48.0);
  EXPECT_DOUBLE_EQ(m.speed, 20.0);
  EXPECT_EQ(m.attack_pattern, Pattern::MELEE);
  EXPECT_DOUBLE_EQ(m.respawn_delay_sec, -1.0);
  EXPECT_TRUE(m.drop_table.empty());
}

TEST(MonsterData, DictionaryRoundTripAndWrongTypesKeepDefaults) {
  const MonsterData& boss = MonsterRegistry::instance().get_data("slime_boss");
  const MonsterData copy = MonsterData::from_dict(boss.to_dict());
  // Comparing the dictionaries covers the fields that to_dict writes; the drop table is compared
  // once more as a typed list.
  EXPECT_EQ(copy.to_dict(), boss.to_dict());
  EXPECT_EQ(copy.drop_table, boss.drop_table);

  // Mixes usable and unusable values in one dictionary. Text for max_hp is ignored and leaves 30,
  // while the whole number 40 is accepted for the real-valued speed and the attack pattern is read
  // from its name.
  const MonsterData odd =
      MonsterData::from_dict(Dictionary{{"max_hp", "lots"},
                                        {"speed", 40},
                                        {"attack_pattern", "SPELL"},
                                        {"can_walk", 1},
                                        {"drop_table", Dictionary{{"Bow", 5}, {"Broken", "x"}}}});
  EXPECT_EQ(odd.max_hp, 30);
  EXPECT_DOUBLE_EQ(odd.speed, 40.0) << "a whole number is a valid real";
  EXPECT_EQ(odd.attack_pattern, Pattern::SPELL);
  EXPECT_TRUE(odd.can_walk);
  // Drop entries are judged one by one: "Broken" has text where a number belongs and is left out,
  // while Bow stays. The assert stops the test before drop_table[0] could read an empty list.
  ASSERT_EQ(odd.drop_table.size(), 1u);
  EXPECT_EQ(odd.drop_table[0].item_name, "Bow");
}

TEST(MonsterRegistry, TheSevenSpeciesAsTabled) {
  const MonsterRegistry& r = MonsterRegistry::instance();
  // The order is part of the check, since vectors compare element by element.
  EXPECT_EQ(r.all_species(),
            (std::vector<std::string>{"slime", "red_slime", "devil_slime", "slime_boss",
                                      "sand_worm", "skeleton", "training_dummy"}));
  struct Row {
    const char* species;
    std::int64_t hp, defense, hit, min_dmg, max_dmg, xp, min_gold, max_gold;
    double flee, sight;
  };
  // The dummy's zeros have to be set in the table: the defaults would give it a hit chance of 65,
  // up to 12 damage and 40 experience. Its sight of 150 equals the default, while the other
  // species have 192.
  const Row rows[] = {
      {"slime", 30, 0, 65, 5, 17, 40, 5, 15, 0.2, 192},
      {"red_slime", 150, 3, 70, 5, 65, 200, 25, 75, 0.15, 192},
      {"devil_slime", 1500, 5, 70, 55, 105, 2000, 250, 750, 0.1, 192},
      {"slime_boss", 7500, 10, 70, 105, 205, 10000, 1250, 3750, 0.0, 192},
      {"sand_worm", 7500, 5, 70, 255, 505, 10000, 1250, 3750, 0.1, 192},
      {"skeleton", 100, 5, 65, 5, 25, 60, 5, 15, 0.2, 192},
      {"training_dummy", 999999, 0, 0, 0, 0, 0, 0, 0, 0.0, 150},
  };
  for (const Row& row : rows) {
    const MonsterData& m = r.get_data(row.species);
    EXPECT_EQ(m.species, row.species);
    EXPECT_EQ(m.max_hp, row.hp) << row.species;
    EXPECT_EQ(m.defense, row.defense) << row.species;
    EXPECT_EQ(m.hit_chance, row.hit) << row.species;
    EXPECT_EQ(m.min_damage, row.min_dmg) << row.species;
    EXPECT_EQ(m.max_damage, row.max_dmg) << row.species;
    EXPECT_EQ(m.xp_reward, row.xp) << row.species;
    EXPECT_EQ(m.min_gold, row.min_gold) << row.species;
    EXPECT_EQ(m.max_gold, row.max_gold) << row.species;
    EXPECT_DOUBLE_EQ(m.flee_hp_percent, row.flee) << row.species;
    EXPECT_DOUBLE_EQ(m.sight_range, row.sight) << row.species;
    // Chase range is compared with the sight column on purpose: in this table both ranges are
    // equal for each species.
    EXPECT_DOUBLE_EQ(m.chase_range, row.sight) << row.species;
  }

  const MonsterData& boss = r.get_data("slime_boss");
  EXPECT_EQ(boss.attack_pattern, Pattern::MELEE);
  EXPECT_DOUBLE_EQ(boss.attack_range, 48.0);
  EXPECT_DOUBLE_EQ(boss.gfb_chance_percent, 30.0);
  EXPECT_TRUE(boss.can_cast_ultimate);
  EXPECT_DOUBLE_EQ(boss.ultimate_chance_percent, 5.0);
  EXPECT_DOUBLE_EQ(boss.respawn_delay_sec, 1200.0);
  const MonsterData& devil = r.get_data("devil_slime");
  EXPECT_EQ(devil.attack_pattern, Pattern::SPELL);
  EXPECT_DOUBLE_EQ(devil.attack_range, 160.0);
  EXPECT_FALSE(devil.can_cast_ultimate);
  EXPECT_TRUE(devil.can_heal);
  EXPECT_DOUBLE_EQ(devil.heal_chance_percent, 10.0);
  EXPECT_EQ(devil.heal_amount, 225);
  EXPECT_DOUBLE_EQ(r.get_data("sand_worm").speed, 80.0);
  const MonsterData& dummy = r.get_data("training_dummy");
  EXPECT_TRUE(dummy.is_training_dummy);
  // One expectation for four flags: a single true one makes the whole expression true and fails
  // the test.
  EXPECT_FALSE(dummy.can_walk || dummy.can_target_players || dummy.can_retarget || dummy.can_flee);
  EXPECT_TRUE(r.get_data("skeleton").drop_table.empty());
  EXPECT_TRUE(dummy.drop_table.empty());
}

TEST(MonsterRegistry, UnknownSpeciesGetsTheSlimeRowAndDropNamesAreUnique) {
  const MonsterRegistry& r = MonsterRegistry::instance();
  // An unknown name yields a usable row instead of an error, so callers that must tell the
  // difference have to ask has_species first.
  const MonsterData& unknown = r.get_data("dragon");
  EXPECT_EQ(unknown.species, "slime");
  // Damage of 5 to 17 proves this is the slime row; a record built from defaults would show 0 to
  // 12.
  EXPECT_EQ(unknown.min_damage, 5);
  EXPECT_EQ(unknown.max_damage, 17);
  EXPECT_FALSE(r.has_species("dragon"));

  // The names are dictionary keys with the value true, so an item dropped by several species
  // counts once in the 23.
  const Dictionary names = r.get_all_drop_table_item_names();
  EXPECT_EQ(names.size(), 23u);
  EXPECT_TRUE(names.has("Black BackPack"));
  EXPECT_TRUE(names.has("Bronze Gloves"));
  EXPECT_FALSE(names.has("Black Backpack")) << "names match exactly, letter case included";
  EXPECT_EQ(names.get("Bow"), Variant(true));
}

} // namespace
} // namespace kasdor
