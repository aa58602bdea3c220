#include "shared/systems/equipment_system.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

TEST(EquipmentSystem, BonusesSumTheWornPieces) {
  Dictionary equipment{
      {"helmet", Dictionary{{"name", "Cap"}, {"slot", "helmet"}, {"armor", 2}}},
      {"armor", Dictionary{{"name", "Plate"}, {"slot", "armor"}, {"defense", 10}}},
      {"legs", Dictionary{{"name", "Legs"}, {"slot", "legs"}, {"armor", 2}}},
      {"boots",
       Dictionary{{"name", "Boots"}, {"slot", "boots"}, {"armor", 1}, {"speed_bonus", 4.0}}},
      {"weapon",
       Dictionary{{"name", "Bow"}, {"slot", "weapon"}, {"attack", 8}, {"attack_speed", 1.2}}},
      {"shield", Dictionary{{"name", "Shield"}, {"slot", "shield"}, {"defense", 4}}},
      {"backpack", Variant()},
      {"ammo", Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"attack", 50}, {"quantity", 100}}},
  };
  EquipmentBonuses b = EquipmentSystem::calculate_bonuses(equipment);
  EXPECT_EQ(b.attack, 8);
  EXPECT_DOUBLE_EQ(b.attack_speed, 1.2);
  EXPECT_EQ(b.defense, 4);
  EXPECT_EQ(b.armor, 15) << "the armour piece without armour counts its defense";
  EXPECT_EQ(b.speed, 4.0);
  EXPECT_EQ(b.capacity, 0) << "empty backpack slot; ammo gives nothing";
}

TEST(EquipmentSystem, EmptyMissingAndMalformedSlotsAddNothing) {
  struct Case {
    const char* what;
    Dictionary equipment;
  };
  const Case cases[] = {
      {"no slots at all", Dictionary{}},
      {"all slots nil", Dictionary{{"weapon", Variant()}, {"shield", Variant()}}},
      {"slots holding non-items",
       Dictionary{{"weapon", 7}, {"boots", "fast"}, {"shield", Array{}}}},
      {"values of the wrong type", Dictionary{{"weapon", Dictionary{{"attack", "ten"}}},
                                              {"boots", Dictionary{{"speed_bonus", "4"}}},
                                              {"helmet", Dictionary{{"armor", 2.5}}}}},
  };
  for (const Case& c : cases) {
    EquipmentBonuses b = EquipmentSystem::calculate_bonuses(c.equipment);
    EXPECT_EQ(b.attack, 0) << c.what;
    EXPECT_EQ(b.attack_speed, 1.0) << c.what;
    EXPECT_EQ(b.defense, 0) << c.what;
    EXPECT_EQ(b.armor, 0) << c.what;
    EXPECT_EQ(b.speed, 0.0) << c.what;
    EXPECT_EQ(b.capacity, 0) << c.what;
  }
}

TEST(EquipmentSystem, WeaponAttackSpeedIsClamped) {
  struct Case {
    double given, counted;
  };
  for (Case c : {Case{3.0, 2.0}, Case{0.2, 0.5}, Case{1.4, 1.4}}) {
    Dictionary equipment{{"weapon", Dictionary{{"slot", "weapon"}, {"attack_speed", c.given}}}};
    EXPECT_DOUBLE_EQ(EquipmentSystem::calculate_bonuses(equipment).attack_speed, c.counted)
        << c.given;
  }
}

} // namespace
} // namespace kasdor
