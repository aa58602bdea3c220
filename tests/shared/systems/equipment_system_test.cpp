/*
 * Checks what worn equipment adds to a character and how pieces enter and leave their slots.
 * Equipment is a dictionary from slot name to item, with nil for a free slot, and the system reads
 * or changes it in place. Bonus tests feed it complete, empty and malformed sets. The equip table
 * compares the reported outcome with the dictionary afterwards, so that what was consumed, what
 * was given back and what is now worn must agree.
 */
#include "shared/systems/equipment_system.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "shared/data/vocation_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {
namespace {

TEST(EquipmentSystem, BonusesSumTheWornPieces) {
  // Armour comes to 2 + 10 + 2 + 1 = 15: the plate has no armor value, so its defense of 10 goes
  // there. That is why defense is only the shield's 4, and attack is the bow's 8 without the
  // arrows' 50.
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
  // Stored data may hold anything, so a value of an unexpected type must count as absent and not
  // be converted: the text "4" gives no speed, and 2.5 gives no armour because it is not an
  // integer.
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
    // The neutral attack speed is 1.0, not 0, unlike the other bonuses.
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
  // The accepted range is 0.5 to 2.0: 3.0 comes down to 2.0, 0.2 goes up to 0.5 and 1.4 passes
  // unchanged.
  for (Case c : {Case{3.0, 2.0}, Case{0.2, 0.5}, Case{1.4, 1.4}}) {
    Dictionary equipment{{"weapon", Dictionary{{"slot", "weapon"}, {"attack_speed", c.given}}}};
    EXPECT_DOUBLE_EQ(EquipmentSystem::calculate_bonuses(equipment).attack_speed, c.counted)
        << c.given;
  }
}

// Builds an item from its equipment template, so its slot comes from the game data and not from
// the test.
Dictionary item(const char* name, std::int64_t quantity = 1) {
  Dictionary d = WeaponData::get_equipment_template(name);
  // A name without a template gets a bare entry with no slot, which equip refuses as
  // "not_equippable".
  if (d.empty())
    d = Dictionary{{"name", name}};
  d.set("quantity", quantity);
  return d;
}

// Starts from the full set of slot keys and fills in the given ones, so an unused slot is present
// but empty, not missing.
Dictionary wearing(std::initializer_list<std::pair<const char*, Dictionary>> worn) {
  Dictionary set = PlayerEntity::empty_equipment();
  for (const auto& [slot, entry] : worn)
    set.set(slot, entry);
  return set;
}

// Written out by hand, without a template, so that any quantity can be tried, including the lowest
// 64-bit integer.
Dictionary ammo(const char* name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"slot", "ammo"}, {"quantity", quantity}};
}

TEST(EquipmentSystem, EquipPutsACopyInItsSlotAndReportsWhatLeft) {
  // One equip call and its expected effects. A null slot_name means the slot's content is not
  // inspected, which the rows refused for lack of a valid slot use.
  struct Case {
    const char* what;
    Dictionary before;
    Dictionary item;
    const char* reason; // "" for success
    std::int64_t consumed;
    const char* previous; // name of the entry that left the slot, "" for none
    const char* slot;     // where to look afterwards
    const char* slot_name;
    std::int64_t slot_quantity;
  };
  // Working out the room left as 500 minus this value would exceed the 64-bit range.
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  // The ammunition slot holds at most 500. Arrow 800 into an empty slot consumes 500, leaving 300
  // with the caller; Arrow 100 onto 450 has room for 50. Different ammunition does not add up:
  // Bolt 700 replaces Arrow 40, gives the arrows back whole and still stops at 500. Elsewhere a
  // slot takes one unit, so a source entry of 3 shields consumes 1.
  const Case cases[] = {
      {"a piece into an empty slot", wearing({}), item("Spike Sword"), "", 1, "", "weapon",
       "Spike Sword", 1},
      {"a piece over another gives the other back", wearing({{"weapon", item("Spike Sword")}}),
       item("Mace"), "", 1, "Spike Sword", "weapon", "Mace", 1},
      {"a potion has no slot", wearing({}), item("Small Health Potion"), "not_equippable", 0, "",
       "weapon", nullptr, 0},
      {"a slot that is no slot name", wearing({}),
       Dictionary{{"name", "Ring"}, {"slot", "ring"}, {"quantity", 1}}, "not_equippable", 0, "",
       "weapon", nullptr, 0},
      {"a slot that is not text", wearing({}),
       Dictionary{{"name", "Odd"}, {"slot", 7}, {"quantity", 1}}, "not_equippable", 0, "", "weapon",
       nullptr, 0},
      {"a worn piece holds one unit whatever its source said", wearing({}),
       item("Wooden Shield", 3), "", 1, "", "shield", "Wooden Shield", 1},
      {"Arrow 800 into an empty slot moves 500", wearing({}), ammo("Arrow", 800), "", 500, "",
       "ammo", "Arrow", 500},
      {"Arrow 100 into Arrow 450 moves 50", wearing({{"ammo", ammo("Arrow", 450)}}),
       ammo("Arrow", 100), "", 50, "", "ammo", "Arrow", 500},
      {"Arrow into Arrow 500", wearing({{"ammo", ammo("Arrow", 500)}}), ammo("Arrow", 1),
       "ammo_slot_full", 0, "", "ammo", "Arrow", 500},
      {"Arrow without a quantity moves one", wearing({}),
       Dictionary{{"name", "Arrow"}, {"slot", "ammo"}}, "", 1, "", "ammo", "Arrow", 1},
      {"other ammunition is swapped out", wearing({{"ammo", ammo("Arrow", 40)}}), ammo("Bolt", 700),
       "", 500, "Arrow", "ammo", "Bolt", 500},
      {"a stored stack whose room would overflow counts as full",
       wearing({{"ammo", ammo("Arrow", lowest)}}), ammo("Arrow", 5), "ammo_slot_full", 0, "",
       "ammo", "Arrow", lowest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // equip changes its argument, so the row keeps its own copy, needed again below to show that a
    // refusal changed nothing.
    Dictionary equipment = c.before;
    const EquipOutcome out = EquipmentSystem::equip(equipment, c.item, VocationData::KNIGHT);
    EXPECT_EQ(out.success, std::string_view(c.reason).empty());
    EXPECT_EQ(out.reason, c.reason);
    EXPECT_EQ(out.consumed_quantity, c.consumed);
    // Tests the first character, so an empty name means that nothing left the slot. Arrows topped
    // up in place also report nil, since the old stack was not given back.
    if (*c.previous) {
      ASSERT_TRUE(out.previous_item.is_dictionary());
      EXPECT_EQ(out.previous_item.as_dictionary().get("name"), Variant(c.previous));
    } else {
      EXPECT_TRUE(out.previous_item.is_nil());
    }
    if (!out.success) {
      EXPECT_EQ(equipment, c.before) << "a refusal changes nothing";
    }
    // All eight slot keys must survive both success and refusal; a swap may not add or drop a key.
    ASSERT_EQ(equipment.size(), 8u);
    if (c.slot_name) {
      const Variant& worn = equipment.get(c.slot);
      ASSERT_TRUE(worn.is_dictionary());
      EXPECT_EQ(worn.as_dictionary().get("name"), Variant(c.slot_name));
      // The worn quantity is checked apart from consumed_quantity because the two differ on a
      // top-up: 50 consumed, 500 worn.
      EXPECT_EQ(worn.as_dictionary().get("quantity"), Variant(c.slot_quantity));
    }
  }
}

// The vocation does not restrict equipment. Both the separate query and equip itself are asked, so
// a limit added to just one of them would show up here.
TEST(EquipmentSystem, EveryVocationWearsEveryItem) {
  for (std::int64_t vocation :
       {VocationData::KNIGHT, VocationData::PALADIN, VocationData::DRUID, VocationData::SORCERER}) {
    EXPECT_TRUE(EquipmentSystem::can_vocation_equip(item("Bow"), vocation));
    Dictionary equipment = wearing({});
    EXPECT_TRUE(EquipmentSystem::equip(equipment, item("Bow"), vocation).success) << vocation;
  }
}

TEST(EquipmentSystem, UnequipEmptiesTheSlotOnce) {
  Dictionary equipment = wearing({{"weapon", item("Spike Sword")}});
  const Variant taken = EquipmentSystem::unequip(equipment, "weapon");
  ASSERT_TRUE(taken.is_dictionary());
  EXPECT_EQ(taken.as_dictionary().get("name"), Variant("Spike Sword"));
  // The key stays with a nil value; unequipping does not erase the slot.
  EXPECT_TRUE(equipment.get("weapon").is_nil());
  EXPECT_TRUE(EquipmentSystem::unequip(equipment, "weapon").is_nil());
  // Taken after the weapon has gone, so the comparison below covers only the two unknown slot
  // names. They must return nil without creating a key for themselves.
  const Dictionary before = equipment;
  EXPECT_TRUE(EquipmentSystem::unequip(equipment, "ring").is_nil());
  EXPECT_TRUE(EquipmentSystem::unequip(equipment, "").is_nil());
  EXPECT_EQ(equipment, before);
}

} // namespace
} // namespace kasdor
