/*
 * Checks how EntityRegistry hands out ids and answers lookups. Ids count up from 1 in a fresh
 * registry, and find_as gives back the registered pointer only while the id is present and the
 * asked type matches the stored one. Misses are plain results, not errors: nullptr, monostate or
 * an empty optional.
 */
#include "server/world/entity_registry.hpp"

#include <gtest/gtest.h>

#include "server/entities/server_monster.hpp"
#include "server/world/ground_item_bag.hpp"

namespace kasdor {
namespace {

TEST(EntityRegistry, IdsAreConsecutiveAndNeverReused) {
  EntityRegistry registry;
  auto bag = std::make_shared<GroundItemBag>();
  const auto a = registry.register_entity(EntityType::GROUND_ITEM, bag);
  const auto b = registry.register_entity(EntityType::GROUND_ITEM, bag);
  // b is the newest id, so a counter derived from the live entries would hand out 2 again below.
  registry.unregister(b);
  const auto c = registry.register_entity(EntityType::GROUND_ITEM, bag);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
}

TEST(EntityRegistry, FindTypeUnregisterAndUpdate) {
  EntityRegistry registry;
  auto first = std::make_shared<ServerMonster>(0, "slime", Vector2{});
  auto second = std::make_shared<ServerMonster>(0, "slime", Vector2{});
  const auto id = registry.register_entity(EntityType::MONSTER, first);

  EXPECT_EQ(registry.find_as<ServerMonster>(id), first);
  EXPECT_EQ(registry.get_type(id), EntityType::MONSTER);
  EXPECT_EQ(registry.find_as<GroundItemBag>(id), nullptr); // another kind
  EXPECT_TRUE(std::holds_alternative<std::monostate>(registry.find(99)));
  EXPECT_FALSE(registry.get_type(99).has_value());

  registry.update(id, second);
  EXPECT_EQ(registry.find_as<ServerMonster>(id), second);
  registry.update(99, second); // not registered: nothing
  EXPECT_FALSE(registry.is_registered(99));

  registry.unregister(id);
  // Repeating the call on an id already gone must change nothing.
  registry.unregister(id);
  EXPECT_FALSE(registry.is_registered(id));
  EXPECT_EQ(registry.find_as<ServerMonster>(id), nullptr);
}

} // namespace
} // namespace kasdor
