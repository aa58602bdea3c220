/*
 * Checks loot from the roll to the backpack: which items drop, how near a player must stand, what
 * the message says and what entry is stored. The roll test replaces the shared random source with
 * a scripted one, so its results follow from known draws; the other tests need no randomness.
 */
#include "shared/systems/loot_system.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rng.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {
namespace {

TEST(LootSystem, RollsGoldBetweenTheBoundsAndEachEntryByItself) {
  auto source = std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::SEEDED, 3);
  // Ownership moves to Rng in the next statement and leaves source empty, so this plain pointer is
  // kept to queue draws afterwards.
  ScriptedRngSource* rng = source.get();
  Rng::install(std::move(source));
  const std::vector<MonsterData::DropChance> table{{"Bow", 8.0}, {"Wand", 8.0}, {"Dagger", 1.0}};
  rng->push_int(12);
  // One real draw is used per table row, in order, and a draw up to and including the chance hits.
  // Bow drops at 8.0 against 8.0, Wand misses at 8.01, and Dagger drops at 0.0 against 1.0.
  for (double draw : {8.0, 8.01, 0.0})
    rng->push_real(draw);
  const LootRoll roll = LootSystem::roll_loot(5, 15, table);
  EXPECT_EQ(roll.gold, 12);
  EXPECT_EQ(roll.items, (Array{"Bow", "Dagger"}));

  // Equal bounds leave a single possible amount, and an empty table gives no items.
  const LootRoll fixed = LootSystem::roll_loot(10, 10, {});
  EXPECT_EQ(fixed.gold, 10);
  EXPECT_TRUE(fixed.items.empty());
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(LootSystem::roll_loot(0, 0, {{"Sure", 100.0}, {"Never", -1.0}, {"Zero", 0.0}}).items,
              (Array{"Sure"}));
  }
  rng->push_real(0.001);
  EXPECT_TRUE(LootSystem::roll_loot(0, 0, {{"Zero", 0.0}}).items.empty())
      << "the smallest draw above 0 misses a chance of 0.0";
  // The source is shared by the whole process, so without this later tests would draw from this
  // script.
  Rng::reset_to_os_seed();
}

TEST(LootSystem, PickupRangesAreInclusive) {
  EXPECT_TRUE(LootSystem::can_pickup(40.0, LootSystem::HOTKEY_PICKUP_RANGE));
  EXPECT_FALSE(LootSystem::can_pickup(41.0, LootSystem::HOTKEY_PICKUP_RANGE));
  EXPECT_TRUE(LootSystem::can_pickup(75.0, LootSystem::CLICK_PICKUP_RANGE));
  // The same 75 that a click reaches is too far for the hotkey, so the two ranges must not be
  // swapped.
  EXPECT_FALSE(LootSystem::can_pickup(75.0, LootSystem::HOTKEY_PICKUP_RANGE));
  // Bags lie on tile centres: two tiles along one axis and one along the other, then two
  // along both.
  EXPECT_TRUE(LootSystem::can_pickup(std::hypot(64.0, 32.0), LootSystem::CLICK_PICKUP_RANGE));
  // This diagonal is about 90.5, beyond the click range of 75, while the one above is about 71.6
  // and within it.
  EXPECT_FALSE(LootSystem::can_pickup(std::hypot(64.0, 64.0), LootSystem::CLICK_PICKUP_RANGE));
}

TEST(LootSystem, TheLootSentence) {
  auto entry = [](const char* name, std::int64_t quantity) {
    return Variant(Dictionary{{"name", name}, {"quantity", quantity}});
  };
  struct Case {
    Array entries;
    std::int64_t gold;
    const char* text;
  };
  // A quantity of 0 or 1 is written with an article, "an" before a vowel, and larger ones as a
  // number with an "s" added unless the name already ends in one. Gold comes last, and the final
  // two parts are joined by "and", the earlier ones by commas. Entries of the same name are listed
  // separately, not summed.
  const Case cases[] = {
      {{}, 0, ""},
      {{}, 1, "You have looted 1 gold coin."},
      {{}, 100, "You have looted 100 gold coins."},
      {{entry("Dagger", 1)}, 0, "You have looted a Dagger."},
      {{entry("iron Helmet", 0)}, 0, "You have looted an iron Helmet."},
      {{entry("Dagger", 1)}, 100, "You have looted a Dagger and 100 gold coins."},
      {{entry("Dagger", 1), entry("Slime Jelly", 3)},
       50,
       "You have looted a Dagger, 3 Slime Jellys and 50 gold coins."},
      {{entry("Leather Boots", 2), entry("Leather Boots", 1)},
       0,
       "You have looted 2 Leather Boots and a Leather Boots."},
      {{entry("7 League", 1)}, 0, "You have looted a 7 League."},
      {{entry("amulet", 1)}, 0, "You have looted an amulet."},
      {{entry("Dagger", 0)}, 0, "You have looted a Dagger."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LootSystem::format_loot_message(c.entries, c.gold), c.text);
}

// Equipment gets all the keys of its template, because a bag supplies just a name and a quantity.
// The bag's quantity then replaces the template's. A name outside the equipment catalogue keeps
// those two keys alone.
TEST(LootSystem, ABagEntryGoesIntoTheBackpackAsItsCatalogueRow) {
  Dictionary dagger = WeaponData::get_equipment_template("Dagger");
  dagger.set("quantity", 2);
  EXPECT_EQ(LootSystem::backpack_entry_from_bag("Dagger", 2), dagger) << "every catalogue key";
  EXPECT_EQ(LootSystem::backpack_entry_from_bag("Slime Jelly", 3),
            (Dictionary{{"name", "Slime Jelly"}, {"quantity", 3}}))
      << "only name and quantity";
  EXPECT_EQ(LootSystem::backpack_entry_from_bag("Arrow", 7).get("quantity"), Variant(7))
      << "the bag's quantity, not the catalogue's";
}

} // namespace
} // namespace kasdor
