/*
 * Builds a monster, an NPC and a ground bag by hand and compares each spawn payload as a whole
 * dictionary, so an extra key fails the test just as a missing or wrong one does.
 */
#include "server/world/spawn_payloads.hpp"

#include <gtest/gtest.h>

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/ground_item_bag.hpp"

namespace kasdor {
namespace {

TEST(SpawnPayloads, MonsterNpcAndBagCarryExactlyTheirKeys) {
  ServerMonster monster(42, "slime", {64, 64});
  // Set below the maximum of 30 so that a payload mixing up hp and max_hp would not match.
  monster.entity->hp = 20;
  EXPECT_EQ(SpawnPayloads::monster_to_spawn_payload(monster),
            (Dictionary{{"entity_id", 42},
                        {"species", "slime"},
                        {"position", Vector2{64, 64}},
                        {"hp", 20.0},
                        {"max_hp", 30.0}}));

  // Only the name is set; the other keys must still be present, filled from the defaults of
  // NpcData.
  NpcData data;
  data.npc_name = "Ulla";
  ServerNpc npc(7, data, {0, 0});
  EXPECT_EQ(SpawnPayloads::npc_to_spawn_payload(npc), (Dictionary{{"entity_id", 7},
                                                                  {"npc_name", "Ulla"},
                                                                  {"npc_type", 0},
                                                                  {"sprite_path", ""},
                                                                  {"sprite_scale", 1.0},
                                                                  {"position", Vector2{0, 0}}}));

  // The id 5 is passed beside the bag rather than read from it.
  GroundItemBag bag;
  bag.items = Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}};
  bag.gold = 10;
  bag.position = {80, 80};
  EXPECT_EQ(SpawnPayloads::ground_item_to_spawn_payload(5, bag),
            (Dictionary{{"entity_id", 5},
                        {"items", Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}}},
                        {"gold", 10},
                        {"position", Vector2{80, 80}}}));
}

} // namespace
} // namespace kasdor
