/*
 * Checks how a backpack, held as a plain array of dictionaries, gains, merges and loses items. Its
 * capacity is counted in entries, not units: a stackable item joins an entry of the same name,
 * while equipment takes an entry of its own. Each test builds its own array and passes it to the
 * static functions, which change it in place and report by their return value whether they did.
 */
#include "shared/systems/inventory_system.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "shared/systems/capacity_system.hpp"

namespace kasdor {
namespace {

// An entry without a "slot" key is stackable.
Dictionary stack(const char* name, std::int64_t qty) {
  return Dictionary{{"name", name}, {"quantity", qty}};
}
// A "slot" marks equipment, which does not merge; the one exception tested below is the slot
// "ammo".
Dictionary piece(const char* name, const char* slot) {
  return Dictionary{{"name", name}, {"quantity", 1}, {"slot", slot}};
}

// With 19 helmets and one potion all 20 places are taken. Another potion still fits because it
// only raises a quantity, but a helmet or a potion of a new name would need a 21st entry.
TEST(InventorySystem, FullBackpackRefusesPiecesButMergesKnownStacks) {
  Array items;
  for (int i = 0; i < 19; ++i)
    items.push_back(piece("Helmet", "helmet"));
  items.push_back(stack("Small Health Potion", 1));
  EXPECT_FALSE(InventorySystem::add_item(items, 20, piece("Helmet", "helmet")));
  EXPECT_EQ(items.size(), 20u);
  EXPECT_TRUE(InventorySystem::add_item(items, 20, stack("Small Health Potion", 1)));
  EXPECT_EQ(InventorySystem::get_item_count(items, "Small Health Potion"), 2);
  EXPECT_FALSE(InventorySystem::add_item(items, 20, stack("Mana Potion", 1)));
}

TEST(InventorySystem, StacksMergeAndShrinkPiecesStaySeparate) {
  Array items;
  InventorySystem::add_item(items, 20, stack("Small Health Potion", 3));
  InventorySystem::add_item(items, 20,
                            Dictionary{{"name", "Small Health Potion"}}); // no quantity: 1
  InventorySystem::add_item(items, 20, stack("Small Health Potion", 1));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(InventorySystem::get_item_count(items, "Small Health Potion"), 5);
  // The five removals bring the quantity from 5 to 0, and the entry must go with its last unit. A
  // sixth removal finds nothing and returns false.
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(InventorySystem::remove_item(items, stack("Small Health Potion", 1)));
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(InventorySystem::remove_item(items, stack("Small Health Potion", 1)));

  InventorySystem::add_item(items, 20, piece("Sword", "weapon"));
  InventorySystem::add_item(items, 20, piece("Sword", "weapon"));
  EXPECT_EQ(items.size(), 2u);
}

// The single place is already taken, yet 200 and 300 arrows become one entry of 500, so neither
// capacity nor a stack size stops ammunition.
TEST(InventorySystem, AmmunitionMergesWithoutLimitEvenWhenFull) {
  Array items{piece("Arrow", "ammo")};
  items[0].as_dictionary().set("quantity", 200);
  EXPECT_TRUE(InventorySystem::add_item(
      items, 1, Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 300}}));
  EXPECT_EQ(InventorySystem::get_item_count(items, "Arrow"), 500);
}

TEST(InventorySystem, RemoveTakesTheLastEntryOfTheName) {
  Array items{piece("Sword", "weapon"), stack("Small Health Potion", 1), piece("Sword", "weapon")};
  // The two swords are otherwise equal, so this extra key shows which one was removed.
  items[2].as_dictionary().set("attack", 9);
  ASSERT_TRUE(InventorySystem::remove_item(items, stack("Sword", 1)));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].as_dictionary().has("attack"));
  EXPECT_EQ(items[1].as_dictionary().get("name").as_string(), "Small Health Potion");
}

// Two entries of one name are not added up: the result is 300, not 301. The space check is strict,
// so a backpack with 20 of 20 entries has no room.
TEST(InventorySystem, CountReadsTheFirstEntryOnly) {
  Array items{stack("Arrow", 300), stack("Arrow", 1)};
  EXPECT_EQ(InventorySystem::get_item_count(items, "Arrow"), 300);
  EXPECT_TRUE(CapacitySystem::has_space(5, 20));
  EXPECT_FALSE(CapacitySystem::has_space(20, 20));
}

// The helmet needs a new entry and the gems merge, so two places are enough and one is not. The
// check must leave the real array alone even when it answers yes.
TEST(InventorySystem, CanAddAllChangesNothing) {
  Array items{stack("Gem", 1)};
  Array incoming{piece("Helmet", "helmet"), stack("Gem", 2)};
  EXPECT_TRUE(InventorySystem::can_add_all(items, 2, incoming));
  EXPECT_FALSE(InventorySystem::can_add_all(items, 1, incoming));
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(InventorySystem::get_item_count(items, "Gem"), 1);
}

TEST(InventorySystem, QuantitiesNeverWrap) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* what;
    std::int64_t held;
    Dictionary added;
    bool accepted;
  };
  // The sum is tested against the 64-bit limits on both sides: reaching the maximum is accepted,
  // while one past it, as in max - 2 plus 3, is refused.
  const Case cases[] = {
      {"a stack merge up to the largest quantity", most - 1, stack("Gem", 1), true},
      {"a stack merge past the largest quantity", most, stack("Gem", 1), false},
      {"an ammunition merge past the largest quantity", most - 2,
       Dictionary{{"name", "Gem"}, {"slot", "ammo"}, {"quantity", 3}}, false},
      {"a merge below the smallest quantity", least, stack("Gem", -1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The backpack is full, so a refused merge must not fall through to an append either.
    Array items{stack("Gem", c.held)};
    const Array before = items;
    EXPECT_EQ(InventorySystem::add_item(items, 1, c.added), c.accepted);
    // A refusal must leave the held entry exactly as it was, with no partial merge.
    if (!c.accepted) {
      EXPECT_EQ(items, before);
    }
  }
  // Subtracting 1 from the smallest value would overflow, so removal has to drop the entry without
  // doing that sum.
  Array items{stack("Gem", least)};
  EXPECT_TRUE(InventorySystem::remove_item(items, stack("Gem", 1)));
  EXPECT_TRUE(items.empty()) << "a stored quantity at the bottom of the range leaves, unwrapped";
}

} // namespace
} // namespace kasdor
