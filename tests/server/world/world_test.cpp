/*
 * Checks that World keeps its registry, its per-floor tables and its queue of outbound broadcasts
 * in step when entities come and go. Spawning a monster, NPC or bag registers an id, puts the
 * entity on its floor and queues a spawn message; removal undoes this and queues one despawn
 * addressed to that floor. Players differ: add_player queues nothing, and remove_player leaves the
 * connections table alone. Each test has its own fixture, and clear_queues() is called where a
 * later check counts the broadcasts of one action.
 */
#include "server/world/world.hpp"

#include <gtest/gtest.h>

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/entities/party.hpp"
#include "shared/entities/trade_session.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

TEST(World, SpawnNpcRegistersAndBroadcastsOnce) {
  WorldFixture f;
  NpcData data;
  data.npc_name = "Ulla";
  auto npc = f.world.spawn_npc(data, {40, 70});
  ASSERT_NE(npc, nullptr);
  EXPECT_GT(npc->id, 0);
  EXPECT_EQ(f.world.entity_registry.get_type(npc->id), EntityType::NPC);
  EXPECT_EQ(f.world.get_npc(npc->id), npc);
  EXPECT_EQ(npc->entity->npc_name, "Ulla");
  // Positions snap to the centre of the 32-unit tile they fall in: 40 / 32 is column 1 and 70 / 32
  // is row 2, giving (48, 80).
  EXPECT_EQ(npc->position, tile_centre(1, 2));
  // Asserted, not just expected, because indexing the queue below is invalid when it is empty.
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].type(), "spawn_npc");
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload().get("entity_id").to_int(), npc->id);
}

TEST(World, GroundBagIsSnappedSharedAndRemovedWithOneDespawn) {
  WorldFixture f;
  const auto drop_id = f.world.add_ground_item(
      Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}}, 10, {351.52f, 224.11f});
  EXPECT_GT(drop_id, 0);
  EXPECT_EQ(f.world.entity_registry.get_type(drop_id), EntityType::GROUND_ITEM);
  auto bag = f.world.get_ground_item(drop_id);
  ASSERT_NE(bag, nullptr);
  // 351.52 lies in column 10 (320 to 352) and 224.11 in row 7 (224 to 256). Rounding x to the
  // nearest tile index instead of cutting it down would give column 11.
  EXPECT_EQ(bag->position, (Vector2{336, 240}));
  // The floor and the registry hold the very same bag.
  EXPECT_EQ(f.floor()->ground_items.get(drop_id), bag);
  EXPECT_EQ(f.world.outbound_broadcasts.back().type(), "spawn_ground_item");
  EXPECT_EQ(f.world.outbound_broadcasts.back().payload().get("entity_id").to_int(), drop_id);

  // Drops the spawn message so that the size check counts the removal alone.
  f.clear_queues();
  f.world.remove_ground_item(drop_id);
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].type(), "despawn_entity");
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(), (Dictionary{{"entity_id", drop_id}}));
  EXPECT_EQ(f.world.get_ground_item(drop_id), nullptr);
  EXPECT_TRUE(f.floor()->ground_items.empty());

  // A bag already taken: nothing changes, the despawn goes to the default floor.
  f.clear_queues();
  f.world.remove_ground_item(drop_id);
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].floor_id, "overworld");
}

TEST(World, RemoveMonsterLeavesExactlyOneDespawnOnItsFloor) {
  WorldFixture f;
  // Called for the floor, not the result: spawning on a name the world does not know returns null.
  f.floor("subsolo");
  auto monster = f.world.spawn_monster("slime", {100, 100}, "subsolo");
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(monster->map_id, "subsolo");
  EXPECT_EQ(monster->position, tile_centre(3, 3));
  // Home is the snapped point (112, 112), not the requested (100, 100), so a new monster starts at
  // distance 0 from its spawn.
  EXPECT_EQ(monster->spawn_position, monster->position);
  f.clear_queues();
  f.world.remove_monster(monster->id);
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(), (Dictionary{{"entity_id", monster->id}}));
  EXPECT_EQ(f.world.outbound_broadcasts[0].floor_id, "subsolo");
  EXPECT_EQ(f.world.get_monster(monster->id), nullptr);
  EXPECT_TRUE(f.floor("subsolo")->monsters.empty());
}

// A player enters and leaves the world the way a monster does: one registry entry, its floor's
// players, one despawn to that floor on leaving; only the connections table is the network's.
TEST(World, PlayerEntersSilentlyAndLeavesWithOneDespawnOnItsFloor) {
  WorldFixture f;
  f.floor("subsolo");
  auto ana = std::make_shared<ClientConnection>();
  ana->peer_id = 7;
  ana->session = std::make_shared<PlayerSession>(ana->peer_id, "Ana");
  // add_player takes the floor from the session, so map_id must be set before the call.
  ana->session->map_id = "subsolo";
  const std::int64_t id = f.world.add_player(ana);
  EXPECT_EQ(id, ana->session->entity_id);
  EXPECT_EQ(f.world.get_player_connection(id), ana);
  // Both tables are keyed by the peer id 7, while get_player_connection() and the registry go by
  // the entity id.
  EXPECT_EQ(f.world.connections.get(7), ana);
  EXPECT_EQ(f.floor("subsolo")->players.get(7), ana);
  EXPECT_TRUE(f.floor()->players.empty());
  EXPECT_TRUE(f.world.outbound_broadcasts.empty()) << "its arrival is announced by its caller";

  f.world.remove_player(*ana);
  EXPECT_FALSE(f.world.entity_registry.is_registered(id));
  EXPECT_TRUE(f.floor("subsolo")->players.empty());
  EXPECT_TRUE(f.world.connections.contains(7));
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].type(), "despawn_entity");
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(), (Dictionary{{"entity_id", id}}));
  EXPECT_EQ(f.world.outbound_broadcasts[0].floor_id, "subsolo");

  auto lost = std::make_shared<ClientConnection>();
  lost->peer_id = 8;
  lost->session = std::make_shared<PlayerSession>(lost->peer_id, "Lost");
  lost->session->map_id = "nowhere";
  // A refused player leaves nothing to undo: no entity id in the session and no entry in
  // connections.
  EXPECT_EQ(f.world.add_player(lost), -1);
  EXPECT_EQ(lost->session->entity_id, -1);
  EXPECT_FALSE(f.world.connections.contains(8));
}

TEST(World, UnknownFloorSpawnsNothing) {
  WorldFixture f;
  EXPECT_EQ(f.world.spawn_monster("slime", {0, 0}, "nowhere"), nullptr);
  EXPECT_EQ(f.world.add_ground_item({}, 5, {0, 0}, "nowhere"), -1);
  EXPECT_EQ(f.world.entity_registry.size(), 0u);
  EXPECT_TRUE(f.world.outbound_broadcasts.empty());
}

TEST(World, ConnectionLookupsByNameAccountAndGhost) {
  WorldFixture f;
  f.floor("subsolo");
  auto ana = f.connect("Ana", {16, 16}, "overworld", "acc_ana");
  auto ghost = f.add_ghost("Bruno", {48, 16}, "subsolo");
  ghost->session->account_username = "acc_bruno";

  struct Case {
    const char* what;
    std::shared_ptr<ClientConnection> got;
    std::shared_ptr<ClientConnection> expected;
  };
  // The lookups run while the table is built, so they all see the state before connections is
  // changed below.
  const Case cases[] = {
      {"live player by exact name", f.world.find_player_connection_by_name("Ana"), ana},
      {"names are case-sensitive", f.world.find_player_connection_by_name("ana"), nullptr},
      {"a ghost is never a live player", f.world.find_player_connection_by_name("Bruno"), nullptr},
      {"ghost found on its floor", f.world.find_ghost_connection("Bruno"), ghost},
      {"a live session is no ghost", f.world.find_ghost_connection("Ana"), nullptr},
      {"live account", f.world.find_account_connection("acc_ana"), ana},
      {"ghost account", f.world.find_account_connection("acc_bruno"), ghost},
      {"other account", f.world.find_account_connection("acc_carla"), nullptr},
      {"empty account name", f.world.find_account_connection(""), nullptr},
      {"ghost by entity id", f.world.get_player_connection(ghost->session->entity_id), ghost},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.expected) << c.what;

  // A ghost still listed in connections (a moment before its removal) is found as a ghost.
  f.world.connections.set(ghost->peer_id, ghost);
  EXPECT_EQ(f.world.find_ghost_connection("Bruno"), ghost);
  // Bruno is now both in connections and a ghost on his floor but is counted once, so Ana and
  // Bruno make 2.
  EXPECT_EQ(f.world.all_player_connections().size(), 2u);
}

TEST(World, PartiesTradesAndTheirCounters) {
  WorldFixture f;
  auto party = std::make_shared<Party>();
  party->id = f.world.next_party_id();
  party->member_entity_ids = Array{4, 9};
  f.world.parties.set(party->id, party);
  auto trade = std::make_shared<TradeSession>();
  trade->session_id = f.world.next_trade_session_id();
  // Only the second side is filled in, so the match on 9 proves that this side is searched too.
  trade->player_b_entity_id = 9;
  f.world.active_trades.set(trade->session_id, trade);

  EXPECT_EQ(party->id, 1);
  // Each call hands out a new number, starting at 1; the trade counter is separate, so the first
  // trade is also 1.
  EXPECT_EQ(f.world.next_party_id(), 2);
  EXPECT_EQ(trade->session_id, 1);
  EXPECT_EQ(f.world.find_party_for_entity(9), party);
  EXPECT_EQ(f.world.find_party_for_entity(5), nullptr);
  EXPECT_EQ(f.world.find_trade_for_entity(9), trade);
  // 4 belongs to the party but not to the trade: the two lookups do not mix.
  EXPECT_EQ(f.world.find_trade_for_entity(4), nullptr);
}

} // namespace
} // namespace kasdor
