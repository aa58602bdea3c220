/*
 * Checks that recalculate derives a player's stats from vocation, level and worn equipment alone.
 * The helpers only prepare those inputs, so each test has to call recalculate before reading a
 * result. Maxima, speed, attack, defense, armor and capacity are rebuilt from scratch on every
 * call, whatever they held before. Current hit points and mana are the exception: they are kept
 * and only limited to the new range.
 */
#include "shared/systems/stat_calculator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "shared/data/vocation_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {
namespace {

PlayerEntity at_level(std::int64_t vocation, std::int64_t level) {
  PlayerEntity p;
  p.vocation = vocation;
  p.level = level;
  return p;
}

// Each item goes into the slot named by its own template, so a second item for the same slot
// replaces the first. A failing ASSERT leaves only this helper, not the calling test, and it
// requires the void return type.
void wear(PlayerEntity& p, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    Dictionary item = WeaponData::get_equipment_template(name);
    ASSERT_FALSE(item.empty()) << name;
    const std::string slot = item.get("slot").to_string();
    p.equipment.set(slot, item);
  }
}

TEST(StatCalculator, VocationAndLevelGiveTheMaxima) {
  struct Case {
    const char* what;
    std::int64_t vocation;
    std::int64_t level;
    double max_hp, max_mana, cap_total, speed;
  };
  // Growth starts after level 1, so level 10 counts nine steps. A knight gains 15 hit points, 5
  // mana and 25 capacity weight for each: 100 + 135 = 235, 30 + 45 = 75 and 400 + 225 = 625. Speed
  // grows by 2 for every vocation listed.
  const Case cases[] = {
      {"level-1 knight keeps the base values", VocationData::KNIGHT, 1, 100, 30, 400.0, 32.0},
      {"level-10 knight", VocationData::KNIGHT, 10, 235, 75, 625.0, 50.0},
      {"level-10 archer", VocationData::PALADIN, 10, 190, 165, 580.0, 50.0},
      {"level-10 healer", VocationData::DRUID, 10, 145, 300, 490.0, 50.0},
      {"level-10 sorcerer", VocationData::SORCERER, 10, 145, 300, 490.0, 50.0},
      {"unknown vocation uses the knight row", 9, 10, 235, 75, 625.0, 50.0},
      {"negative vocation uses the knight row", -1, 10, 235, 75, 625.0, 50.0},
  };
  for (const Case& c : cases) {
    PlayerEntity p = at_level(c.vocation, c.level);
    StatCalculator::recalculate(p);
    EXPECT_EQ(p.max_hp, c.max_hp) << c.what;
    EXPECT_EQ(p.max_mana, c.max_mana) << c.what;
    EXPECT_EQ(p.cap_total, c.cap_total) << c.what;
    EXPECT_EQ(p.speed, c.speed) << c.what;
    EXPECT_EQ(p.defense, 5) << c.what;
    EXPECT_EQ(p.armor, 0) << c.what;
    EXPECT_EQ(p.attack_damage, 0) << c.what;
    EXPECT_EQ(p.capacity, 20) << c.what;
  }
}

TEST(StatCalculator, CatalogueEquipmentGivesItsBonuses) {
  PlayerEntity p = at_level(VocationData::KNIGHT, 1);
  wear(p, {"Spike Sword", "Wooden Shield", "Leather Armor", "Leather Boots"});
  StatCalculator::recalculate(p);
  // The bonuses are added to the bare values checked above: defense 5 becomes 9 and speed 32
  // becomes 36.
  EXPECT_EQ(p.attack_damage, 10);
  EXPECT_EQ(p.defense, 9);
  EXPECT_EQ(p.armor, 5);
  EXPECT_EQ(p.speed, 36.0);
  EXPECT_EQ(p.capacity, 20);

  // The earlier gear stays on. The backpack adds 25 to the base capacity of 20.
  wear(p, {"Adventures Backpack"});
  StatCalculator::recalculate(p);
  EXPECT_EQ(p.capacity, 45);

  p.equipment = PlayerEntity::empty_equipment();
  StatCalculator::recalculate(p);
  EXPECT_EQ(p.attack_damage, 0) << "taking the gear off removes its bonuses";
  EXPECT_EQ(p.defense, 5);
  EXPECT_EQ(p.armor, 0);
  EXPECT_EQ(p.speed, 32.0);
  EXPECT_EQ(p.capacity, 20);
}

TEST(StatCalculator, ChangingVocationClampsButNeverRefills) {
  PlayerEntity p = at_level(VocationData::KNIGHT, 10);
  StatCalculator::recalculate(p);
  // Set by hand, because recalculate raises the maximum without filling the current value.
  p.hp = 235;
  p.mana = 75;
  p.vocation = VocationData::SORCERER;
  StatCalculator::recalculate(p);
  EXPECT_EQ(p.max_hp, 145);
  EXPECT_EQ(p.hp, 145) << "clamped to the new maximum";
  EXPECT_EQ(p.max_mana, 300);
  EXPECT_EQ(p.mana, 75) << "never raised";
  EXPECT_EQ(p.cap_total, 490.0);

  p.hp = -7;
  StatCalculator::recalculate(p);
  EXPECT_EQ(p.hp, 0) << "clamped into 0..max";
}

TEST(StatCalculator, StoredDerivedValuesAreReplacedOnLoad) {
  PlayerEntity p;
  p.apply_dict(Dictionary{{"vocation", 0},
                          {"level", 5},
                          {"max_hp", 100.0},
                          {"hp", 100.0},
                          {"attack_damage", 15},
                          {"defense", 40},
                          {"capacity", 99}});
  // Loading restores the stored derived values, so recalculate must follow apply_dict. Four steps
  // of 15 above 100 give the maximum of 160.
  StatCalculator::recalculate(p);
  EXPECT_EQ(p.max_hp, 160);
  EXPECT_EQ(p.attack_damage, 0);
  EXPECT_EQ(p.defense, 5);
  EXPECT_EQ(p.capacity, 20);
  EXPECT_EQ(p.hp, 100) << "hit points are kept, not refilled";
}

TEST(StatCalculator, DamagedStoredValuesNeverPoisonTheStats) {
  PlayerEntity p;
  p.hp = std::nan("");
  p.equipment.set("boots", Dictionary{{"slot", "boots"}, {"speed_bonus", std::nan("")}});
  p.equipment.set("shield", Dictionary{{"slot", "shield"},
                                       {"defense", std::numeric_limits<std::int64_t>::max()}});
  StatCalculator::recalculate(p);
  EXPECT_EQ(p.hp, 0.0);
  EXPECT_EQ(p.speed, 32.0);
  // The sum of the base defense and the largest integer stops at that limit instead of wrapping to
  // a negative number. A NaN bonus counts as nothing, and NaN hit points become 0.
  EXPECT_EQ(p.defense, std::numeric_limits<std::int64_t>::max());
}

} // namespace
} // namespace kasdor
