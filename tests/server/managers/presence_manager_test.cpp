#include "server/managers/presence_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "server/services/persistence_service.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

TEST(FloorMoves, SameFloorTeleportsAndAnotherFloorDespawnsThenSpawns) {
  WorldFixture f;
  f.floor("subsolo");
  auto ana = f.connect("Ana", tile_centre(0, 0));
  auto watcher = f.connect("Watcher", tile_centre(1, 0));
  auto below = f.connect("Below", tile_centre(1, 1), "subsolo");
  watcher->session->visible_entity_ids.insert(ana->session->entity_id);
  ana->session->_path_target = tile_centre(5, 5);
  ana->session->_next_step_ready_ms = Clock::now_ms() + 5000;

  PresenceManager::move_player_to_floor(f.world, *ana, "overworld", {100, 100});
  EXPECT_EQ(ana->session->position, tile_centre(3, 3));
  EXPECT_FALSE(ana->session->_path_target.has_value());
  EXPECT_EQ(ana->session->_next_step_ready_ms, 0);
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(),
            (Dictionary{{"entity_id", ana->session->entity_id},
                        {"position", tile_centre(3, 3)},
                        {"teleport", true}}));
  f.drain();

  PresenceManager::move_player_to_floor(f.world, *ana, "subsolo", {40, 40});
  EXPECT_EQ(ana->session->map_id, "subsolo");
  EXPECT_FALSE(f.floor("overworld")->players.contains(ana->peer_id));
  EXPECT_TRUE(f.floor("subsolo")->players.contains(ana->peer_id));
  const auto out = f.drain();
  auto got = [&](int peer, const char* type) {
    return std::count_if(out.begin(), out.end(),
                         [&](const SentMessage& m) { return m.peer_id == peer && m.type == type; });
  };
  EXPECT_EQ(got(watcher->peer_id, "despawn_entity"), 1);
  EXPECT_EQ(got(ana->peer_id, "despawn_entity"), 0); // never its own despawn
  EXPECT_EQ(got(ana->peer_id, "spawn_player"), 1);   // its own spawn on the new floor
  EXPECT_EQ(got(below->peer_id, "spawn_player"), 1);

  // An unknown floor changes nothing, the walk included.
  ana->session->_path_target = tile_centre(2, 2);
  PresenceManager::move_player_to_floor(f.world, *ana, "nowhere", {0, 0});
  EXPECT_EQ(ana->session->map_id, "subsolo");
  EXPECT_TRUE(ana->session->_path_target.has_value());
  EXPECT_TRUE(f.world.outbound_broadcasts.empty());
}

TEST(Departure, RemovalStampsUnregistersAndDespawnsButKeepsTheConnection) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(0, 0));
  const auto id = ana->session->entity_id;
  EXPECT_TRUE(PresenceManager::remove_from_world(f.world, *ana, nullptr));
  EXPECT_DOUBLE_EQ(ana->session->entity->last_seen_at, Clock::unix_seconds());
  EXPECT_FALSE(f.world.entity_registry.is_registered(id));
  EXPECT_FALSE(f.floor()->players.contains(ana->peer_id));
  EXPECT_TRUE(f.world.connections.contains(ana->peer_id));
  ASSERT_EQ(f.world.outbound_broadcasts.size(), 1u);
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload(), (Dictionary{{"entity_id", id}}));

  const auto stored = PersistenceService::load_player("Ana");
  ASSERT_TRUE(stored.found());
  EXPECT_DOUBLE_EQ(stored.value->last_seen_at, Clock::unix_seconds());
  const auto location = PersistenceService::load_player_location("Ana");
  ASSERT_TRUE(location.found());
  EXPECT_EQ(location.value.get("map_id").to_string(), "overworld");
  EXPECT_EQ(location.value.get("position").as_vector2(), tile_centre(0, 0));
}

} // namespace
} // namespace kasdor
