#include "shared/systems/inventory_system.hpp"

#include <gtest/gtest.h>

#include "shared/systems/capacity_system.hpp"

namespace kasdor {
namespace {

Dictionary stack(const char* name, std::int64_t qty) {
  return Dictionary{{"name", name}, {"quantity", qty}};
}
Dictionary piece(const char* name, const char* slot) {
  return Dictionary{{"name", name}, {"quantity", 1}, {"slot", slot}};
}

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
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(InventorySystem::remove_item(items, stack("Small Health Potion", 1)));
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(InventorySystem::remove_item(items, stack("Small Health Potion", 1)));

  InventorySystem::add_item(items, 20, piece("Sword", "weapon"));
  InventorySystem::add_item(items, 20, piece("Sword", "weapon"));
  EXPECT_EQ(items.size(), 2u);
}

TEST(InventorySystem, AmmunitionMergesWithoutLimitEvenWhenFull) {
  Array items{piece("Arrow", "ammo")};
  items[0].as_dictionary().set("quantity", 200);
  EXPECT_TRUE(InventorySystem::add_item(
      items, 1, Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 300}}));
  EXPECT_EQ(InventorySystem::get_item_count(items, "Arrow"), 500);
}

TEST(InventorySystem, RemoveTakesTheLastEntryOfTheName) {
  Array items{piece("Sword", "weapon"), stack("Small Health Potion", 1), piece("Sword", "weapon")};
  items[2].as_dictionary().set("attack", 9);
  ASSERT_TRUE(InventorySystem::remove_item(items, stack("Sword", 1)));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].as_dictionary().has("attack"));
  EXPECT_EQ(items[1].as_dictionary().get("name").as_string(), "Small Health Potion");
}

TEST(InventorySystem, CountReadsTheFirstEntryOnly) {
  Array items{stack("Arrow", 300), stack("Arrow", 1)};
  EXPECT_EQ(InventorySystem::get_item_count(items, "Arrow"), 300);
  EXPECT_TRUE(CapacitySystem::has_space(5, 20));
  EXPECT_FALSE(CapacitySystem::has_space(20, 20));
}

TEST(InventorySystem, CanAddAllChangesNothing) {
  Array items{stack("Gem", 1)};
  Array incoming{piece("Helmet", "helmet"), stack("Gem", 2)};
  EXPECT_TRUE(InventorySystem::can_add_all(items, 2, incoming));
  EXPECT_FALSE(InventorySystem::can_add_all(items, 1, incoming));
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(InventorySystem::get_item_count(items, "Gem"), 1);
}

} // namespace
} // namespace kasdor
