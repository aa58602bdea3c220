/*
 * Builds floors from small in-memory scenes and checks what the world makes of them: the movement
 * grid, the zone sets, the placed monsters and the log lines. A scene goes through build_floor,
 * which returns the floor and also registers it under its id; the log capture has to exist before
 * that call to see its lines. Later tests spawn monsters directly and finally start the whole
 * world from the maps in the source tree. Positions are in pixels, grid queries in tiles of 32
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/log.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/resource_paths.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

// Ground over tiles 0..19, four wall tiles (one under the stairs), a protection zone of three
// tiles and a training room of two.
TilemapGridMap test_scene() {
  TilemapGridMap scene;
  scene.has_ysort = true;
  scene.layers.push_back(make_filled_layer("ChaoLayer", 0, 0, 19, 19));
  scene.layers.push_back(make_layer("ParedesLayer", {{5, 5}, {6, 5}, {7, 5}}));
  scene.layers.push_back(make_layer("Objetos", {{8, 5}, {7, 5}})); // (7, 5) counted per layer
  scene.layers.push_back(make_layer("ProtectionZone", {{1, 1}, {1, 2}, {2, 1}}));
  scene.layers.push_back(make_layer("TrainingRoom", {{15, 15}, {16, 15}}));
  TriggerArea stairs;
  stairs.transition_id = "overworld_to_subsolo_1";
  // This is pixel (272, 176), the centre of tile (8, 5), so the 32 by 32 shape covers just that
  // Objetos cell.
  stairs.position = {8 * 32 + 16, 5 * 32 + 16};
  stairs.shapes.push_back(RectShape{{0, 0}, {32, 32}});
  scene.triggers.push_back(stairs);
  return scene;
}

TEST(FloorBuild, GridZonesAndLogLinesFromTheScene) {
  WorldFixture f;
  ScopedLogCapture log;
  auto floor = f.world.build_floor("test", "Test", 0, "maps/test/test.tmj", test_scene());

  // Five comes from three ParedesLayer cells plus two Objetos cells. (7, 5) adds two to it, and
  // (8, 5) still counts although the stairs leave it walkable, so the logged number is higher than
  // the three wall tiles that really block.
  EXPECT_TRUE(
      log.contains("World: MovementSystem grid configured for floor 'test' (5 solid tiles)."));
  EXPECT_TRUE(log.contains("World: Protection Zone configured for floor 'test' (3 tiles)."));
  EXPECT_TRUE(log.contains("World: Training Room configured for floor 'test' (2 tiles)."));
  const MorkaAStarGrid2D& grid = floor->movement_grid;
  EXPECT_TRUE(grid.is_point_solid({5, 5}));
  EXPECT_TRUE(grid.is_point_solid({7, 5}));
  EXPECT_TRUE(grid.is_walkable({8, 5}));     // a wall under the stairs can be entered
  EXPECT_TRUE(grid.is_walkable({-10, -10})); // the region is grown around the layers
  EXPECT_TRUE(floor->is_protection_zone({1, 2}));
  EXPECT_FALSE(floor->is_protection_zone({2, 2}));
  EXPECT_TRUE(floor->is_training_room({16, 15}));
  EXPECT_EQ(floor->training_room_tiles.size(), 2u);
  EXPECT_EQ(f.world.get_map_instance("test"), floor);
  EXPECT_EQ(floor->scene_path, "maps/test/test.tmj");
}

TEST(FloorBuild, WithoutYSortTheDefaultGridStaysAndTheErrorIsLogged) {
  WorldFixture f;
  TilemapGridMap scene; // no "YSort"
  // Without has_ysort this wall is ignored as well: the solid count below stays 0.
  scene.layers.push_back(make_layer("ParedesLayer", {{1, 1}}));
  ScopedLogCapture log;
  auto floor = f.world.build_floor("bare", "Bare", 0, "", scene);
  EXPECT_TRUE(log.contains("World: 'YSort' not found in map scene 'bare' -- its MovementSystem "
                           "grid left unconfigured (tiny default region, no solid tiles)."));
  EXPECT_EQ(floor->movement_grid.region(), MovementSystem::new_grid().region());
  EXPECT_EQ(floor->movement_grid.solid_count(), 0u);
  EXPECT_TRUE(floor->protection_tiles.empty());

  ScopedLogCapture log2;
  // Here the scene has its YSort but ground alone, and with nothing solid the grid keeps the same
  // default region.
  TilemapGridMap ground_only;
  ground_only.has_ysort = true;
  ground_only.layers.push_back(make_filled_layer("ChaoLayer", 0, 0, 3, 3));
  auto plain = f.world.build_floor("plain", "Plain", 0, "", ground_only);
  EXPECT_EQ(plain->movement_grid.region(), MovementSystem::new_grid().region());
  EXPECT_TRUE(log2.contains("no wall or obstacle"));
  EXPECT_TRUE(log2.contains(
      "World: no 'ProtectionZone' TileMapLayer found for floor 'plain' -- Protection Zones "
      "disabled on this floor."));
}

TEST(FloorBuild, SpawnPointPlacesEveryMonsterOnADistinctFreeTileInsideItsSquare) {
  WorldFixture f;
  TilemapGridMap scene = test_scene();
  MonsterSpawnPoint point;
  point.name = "slimes";
  point.position = tile_centre(10, 10);
  // 64 pixels are two tiles each way: with the marker at pixel 336, the square runs from 272 to
  // 400, the centres of tiles 8 to 12. That gives 25 ground tiles, clear of the walls in row 5,
  // for five monsters to share without overlap.
  point.radius = 64.0;
  point.respawn_time = 30.0;
  scene.monster_spawns.push_back(point);
  auto floor = f.world.build_floor("test", "Test", 0, "", scene);

  // No quantity was set on the point, so the five is the default of MonsterSpawnPoint.
  ASSERT_EQ(floor->monsters.size(), 5u);
  std::set<std::pair<int, int>> tiles;
  for (const auto& [id, monster] : floor->monsters) {
    const Vector2i tile = MovementSystem::world_to_tile(monster->position);
    tiles.insert({tile.x, tile.y});
    EXPECT_TRUE(floor->movement_grid.is_walkable(tile));
    // Snapping to a tile centre can move a point by up to half a tile, hence 16 pixels on top of
    // the radius.
    EXPECT_LE(std::abs(monster->position.x - point.position.x), 64.0 + 16.0);
    EXPECT_LE(std::abs(monster->position.y - point.position.y), 64.0 + 16.0);
    EXPECT_EQ(monster->position, MovementSystem::snap_to_tile_center(monster->position));
    EXPECT_EQ(monster->spawn_position, monster->position); // home is where it was placed
    EXPECT_DOUBLE_EQ(monster->max_wander_radius, 64.0);
    EXPECT_DOUBLE_EQ(monster->respawn_delay_sec, 30.0);
    EXPECT_DOUBLE_EQ(monster->leash_distance, 128.0);
  }
  EXPECT_EQ(tiles.size(), 5u);
}

TEST(FloorBuild, NoFreeTileFallsBackToTheMarkerWithAWarning) {
  WorldFixture f;
  TilemapGridMap scene = test_scene();
  MonsterSpawnPoint point;
  point.name = "walled";
  point.position = tile_centre(5, 5); // on a wall, and a radius that never leaves it
  point.radius = 0.0;
  point.quantity = 1;
  scene.monster_spawns.push_back(point);
  ScopedLogCapture log;
  auto floor = f.world.build_floor("test", "Test", 0, "", scene);
  EXPECT_TRUE(log.contains("World: spawn point 'walled' não achou nenhuma tile andável/livre em "
                           "20 tentativas dentro do raio 0.0 -- usando o centro do marker mesmo "
                           "assim."));
  // The monster is still created: a marker on a wall costs a warning, not the spawn.
  ASSERT_EQ(floor->monsters.size(), 1u);
  EXPECT_EQ(floor->monsters.begin()->second->position, tile_centre(5, 5));
}

TEST(FloorBuild, SpeciesNumbersAreCopiedAndAnUnknownSpeciesGetsTheSlimeRow) {
  WorldFixture f;
  auto dragon = f.world.spawn_monster("dragon", {0, 0});
  auto boss = f.world.spawn_monster("slime_boss", {64, 0});
  EXPECT_EQ(dragon->species, "dragon");
  EXPECT_DOUBLE_EQ(dragon->entity->max_hp, 30.0);
  EXPECT_DOUBLE_EQ(dragon->entity->hp, 30.0);
  EXPECT_EQ(dragon->data.xp_reward, 40);
  EXPECT_EQ(dragon->data.max_damage, 17);
  EXPECT_DOUBLE_EQ(dragon->data.flee_hp_percent, 0.2);
  EXPECT_DOUBLE_EQ(boss->entity->hp, 7500.0);
  EXPECT_EQ(boss->entity->defense, 10);
  EXPECT_DOUBLE_EQ(boss->respawn_delay_sec, 1200.0);
  EXPECT_EQ(boss->data.species, "slime_boss");
  // spawn_monster broadcasts each spawn on the floor.
  EXPECT_EQ(f.world.outbound_broadcasts.size(), 2u);
  // Broadcasts queue in spawn order, so the dragon comes first.
  EXPECT_EQ(f.world.outbound_broadcasts[0].payload().get("species").to_string(), "dragon");
}

TEST(WorldStart, BuildsEveryShippedFloorAndTheStartingQuests) {
  WorldFixture f;
  // The fixture brings a floor of its own, which would spoil the comparison of floor ids below.
  f.world.map_instances.clear();
  ResourcePaths::set_root(KASDOR_SOURCE_DIR);
  // start() builds a floor for each id in the registry, so the resource root and the loaded maps
  // have to be in place before it runs.
  MapRegistry::instance().load_from(std::filesystem::path(KASDOR_SOURCE_DIR) / "maps");
  ScopedLogCapture quiet;
  f.world.start();

  EXPECT_EQ(f.world.map_instances.keys(), MapRegistry::instance().all_floor_ids());
  auto overworld = f.world.get_map_instance("overworld");
  ASSERT_NE(overworld, nullptr);
  EXPECT_FALSE(overworld->monsters.empty());
  EXPECT_FALSE(overworld->npcs.empty());
  EXPECT_FALSE(overworld->protection_tiles.empty());
  for (const auto& [floor_id, floor] : f.world.map_instances) {
    for (const auto& [id, npc] : floor->npcs) {
      // An NPC is held by its floor and also found through the world by id; both routes must lead
      // to the same object, whose map_id names that floor.
      EXPECT_EQ(f.world.get_npc(id), npc);
      EXPECT_EQ(npc->map_id, floor_id);
    }
  }
  EXPECT_NE(f.world.quest_definitions.find("slay_slimes"), nullptr);
  EXPECT_NE(f.world.quest_definitions.find("slay_skeletons"), nullptr);
  EXPECT_NE(f.world.quest_definitions.find("stop_slime_infestation"), nullptr);
}

} // namespace
} // namespace kasdor
