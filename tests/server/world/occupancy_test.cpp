/*
 * Checks where entities count as standing and that walls stop movement. build_occupied_tiles turns
 * a floor's players, monsters and NPCs into a map from tile to entity id. The movement tests run
 * on WalledFloor: a player's move request or a monster's AI sets off a walk, f.tick() carries it
 * forward, and positions are tested against the movement grid along the way, not merely at the
 * end.
 */
#include "server/world/occupancy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/log.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/movement_manager.hpp"
#include "shared/ai/ai_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

TEST(Occupancy, PlayersThenMonstersThenNpcsEachOnItsOwnTile) {
  WorldFixture f;
  auto ana = f.connect("Ana", tile_centre(3, 3));
  auto monster = f.world.spawn_monster("slime", {320, 320});
  auto on_ana = f.world.spawn_monster("slime", tile_centre(3, 3));
  auto npc = f.world.spawn_npc(NpcData{}, tile_centre(3, 3));
  const OccupancyMap map = Occupancy::build_occupied_tiles(*f.floor());
  // Pixel 320 is 10 * 32, the corner where four tiles meet, yet the monster takes up (10, 10) and
  // neither of the neighbours tested below.
  EXPECT_EQ(map.at({10, 10}), monster->id);
  EXPECT_EQ(map.count({11, 10}), 0u);
  EXPECT_EQ(map.count({9, 9}), 0u);
  EXPECT_EQ(map.at({3, 3}), npc->id); // the last entry wins a shared tile
  EXPECT_EQ(map.size(), 2u);
  (void)ana;
  (void)on_ana;
}

// A walled yard over 0..15 split by a wall down x = 8 with no gap, and a pond of water at
// (3..4, 12..13) in the western half.
struct WalledFloor {
  WalledFloor() {
    TilemapGridMap scene;
    scene.has_ysort = true;
    scene.layers.push_back(make_filled_layer("ChaoLayer", 0, 0, 15, 15));
    // Column 8 comes first and the loop adds the four sides; corners and the ends of the column
    // are listed more than once.
    TileLayer walls = make_filled_layer("ParedesLayer", 8, 0, 8, 15);
    for (int i = 0; i <= 15; ++i) {
      for (Vector2i c : {Vector2i{i, 0}, Vector2i{i, 15}, Vector2i{0, i}, Vector2i{15, i}})
        walls.cells.push_back(TileLayerCell{c, 1});
    }
    scene.layers.push_back(std::move(walls));
    scene.layers.push_back(make_filled_layer("Water", 3, 12, 4, 13));
    // The fixture's default floor has to go first, so that f.floor() finds the walled one built
    // under the same id.
    f.world.map_instances.erase(World::DEFAULT_FLOOR_ID);
    ScopedLogCapture quiet;
    f.world.build_floor(World::DEFAULT_FLOOR_ID, "walls", 0, "", scene);
  }
  bool solid(Vector2 pos) {
    return MovementSystem::is_tile_solid(MovementSystem::world_to_tile(pos),
                                         &f.floor()->movement_grid);
  }
  WorldFixture f;
};

TEST(WallsHold, AWalkStopsBeforeASolidGoalAndMayLeaveASolidStart) {
  struct Case {
    const char* what;
    Vector2i start;
    Vector2i target;
    // Whether the request is accepted, not whether the goal is reached: from (5, 3) a move to the
    // wall at (8, 3) is accepted and ends at (7, 3), while (10, 3) behind the wall is refused and
    // the walker stays put.
    bool ok;
    Vector2i end;
    std::optional<Vector2i> occupant = std::nullopt;
  } cases[] = {
      {"goal on a wall", {5, 3}, {8, 3}, true, {7, 3}},
      {"goal on a wall seen across open ground", {2, 6}, {8, 3}, true, {7, 3}},
      {"goal in water", {1, 12}, {3, 12}, true, {2, 12}},
      {"goal on a wall right beside the walker: it stays", {7, 3}, {8, 3}, true, {7, 3}},
      {"goal on an occupied tile: stops next to the occupant",
       {1, 6},
       {5, 6},
       true,
       {4, 6},
       Vector2i{5, 6}},
      {"start inside a wall: steps out of it", {8, 5}, {5, 5}, true, {5, 5}},
      {"from inside a wall into the next wall tile", {8, 5}, {8, 6}, false, {8, 5}},
      {"own tile inside a wall", {8, 5}, {8, 5}, false, {8, 5}},
      {"behind the wall, out of reach", {5, 3}, {10, 3}, false, {5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalledFloor w;
    WorldFixture& f = w.f;
    auto walker = f.connect("Walker", tile_centre(c.start.x, c.start.y));
    if (c.occupant)
      f.connect("Occupant", tile_centre(c.occupant->x, c.occupant->y));
    const Dictionary r = MovementManager::handle_move(
        f.world, *walker,
        Dictionary{{"target_position", tile_centre(c.target.x, c.target.y)}, {"seq", 1}});
    EXPECT_EQ(r.get("ok"), Variant(c.ok));
    if (!c.ok) {
      EXPECT_EQ(r.get("reason"), Variant("no_path"));
    }
    // Draining after each tick checks the steps on the way; a walk through the wall could still
    // end on an open tile.
    for (int i = 0; i < 200; ++i) {
      f.tick();
      for (const SentMessage& m : f.drain_for(walker->peer_id, NetworkProtocol::ENTITY_MOVED)) {
        const Vector2 at = m.payload.get("position").as_vector2();
        ASSERT_FALSE(w.solid(at)) << "a step ended inside the wall at " << at.x << "," << at.y;
      }
    }
    EXPECT_EQ(walker->session->position, tile_centre(c.end.x, c.end.y));
    // A target left over would mean the walk had not finished within the 200 ticks.
    EXPECT_FALSE(walker->session->_path_target.has_value());
  }
}

TEST(WallsHold, MonstersNeverStepOntoTheWall) {
  // A chase toward a player who stands against the wall, and a flight that runs into it.
  struct Case {
    const char* what;
    Vector2i monster;
    Vector2i player;
    bool flees;
  } cases[] = {
      {"chasing a player beside the wall", {3, 8}, {7, 8}, false},
      {"fleeing toward the wall", {6, 4}, {3, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalledFloor w;
    WorldFixture& f = w.f;
    f.rng->set_when_empty(ScriptedRngSource::WhenEmpty::HIGH);
    auto m = f.world.spawn_monster("slime", tile_centre(c.monster.x, c.monster.y));
    if (c.flees) {
      m->data.flee_hp_percent = 0.5;
      m->entity->hp = 1;
      m->data.speed = 200.0; // its planned path is walked to the end before the next plan
    }
    auto p = f.connect("Ann", tile_centre(c.player.x, c.player.y));
    p->session->entity->max_hp = p->session->entity->hp = 1e9; // outlives the test
    bool fled = false;
    for (int i = 0; i < 200; ++i) {
      f.tick();
      // The state may change again once it stops fleeing, so a sighting in one tick is remembered.
      fled |= m->ai_state == AiSystem::State::FLEE;
      ASSERT_FALSE(w.solid(m->position)) << "tick " << i;
    }
    const Vector2i at = MovementSystem::world_to_tile(m->position);
    if (c.flees) {
      EXPECT_TRUE(fled);
      // Column 7 is the last open one before the wall at x = 8.
      EXPECT_EQ(at.x, 7) << "it ran up to the wall";
    } else {
      // The player holds (7, 8), so the chaser has to end on a tile beside it.
      EXPECT_TRUE(AiSystem::is_tile_adjacent(at, c.player)) << at.x << "," << at.y;
    }
  }
}

} // namespace
} // namespace kasdor
