// The contract of the maps the game ships: every floor loads cleanly, the positions other
// features rely on are walkable where they must be, and every marker is valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shared/config/tile_grid_config.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/monster_registry.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

struct Floor {
  TilemapGridMap scene;
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  TileCoordSet protection;
  TileCoordSet training;
};

class ShippedMaps : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ResourcePaths::set_root(KASDOR_SOURCE_DIR);
    registry = new MapRegistry();
    registry->load_from(std::filesystem::path(KASDOR_SOURCE_DIR) / "maps");
    floors = new std::map<std::string, Floor>();
    for (const std::string& id : registry->all_floor_ids()) {
      FloorSceneLoadResult r = FloorSceneLoader::load(registry->get_data(id)->scene_path);
      ASSERT_TRUE(r.scene.has_value()) << id << ": " << r.error;
      for (const std::string& w : r.warnings)
        ADD_FAILURE() << w;
      Floor& f = (*floors)[id];
      f.scene = std::move(*r.scene);
      FloorGridBuilder builder(f.scene, f.grid);
      EXPECT_TRUE(builder.run_to_end()) << id;
      if (const TileLayer* pz = f.scene.find_layer(TilemapGridMap::PROTECTION_LAYER)) {
        f.protection = MovementSystem::get_protection_cells_from_tilemap(*pz);
      }
      if (const TileLayer* room = f.scene.find_layer(TilemapGridMap::TRAINING_LAYER)) {
        f.training = MovementSystem::get_protection_cells_from_tilemap(*room);
      }
    }
  }
  static void TearDownTestSuite() {
    delete floors;
    delete registry;
  }

  static Floor& floor(const std::string& id) { return floors->at(id); }
  static bool walkable(const std::string& id, Vector2 pos) {
    return floor(id).grid.is_walkable(MovementSystem::world_to_tile(pos));
  }
  static bool reachable(const std::string& id, Vector2 from, Vector2 to) {
    return !MovementSystem::find_path(from, to, &floor(id).grid).empty();
  }

  static MapRegistry* registry;
  static std::map<std::string, Floor>* floors;
};

MapRegistry* ShippedMaps::registry = nullptr;
std::map<std::string, Floor>* ShippedMaps::floors = nullptr;

TEST_F(ShippedMaps, FloorsAndTransitionsFormOneWorld) {
  const auto ids = registry->all_floor_ids();
  EXPECT_EQ(ids, (std::vector<std::string>{"overworld", "subsolo_1", "training_area"}));
  ASSERT_TRUE(registry->get_transition("overworld_to_subsolo_1").has_value());
  for (const std::string& tid : registry->all_transition_ids()) {
    const auto t = *registry->get_transition(tid);
    ASSERT_TRUE(registry->has_floor(t.from_floor_id)) << tid;
    ASSERT_TRUE(registry->has_floor(t.to_floor_id)) << tid;
    EXPECT_TRUE(walkable(t.to_floor_id, t.to_position)) << tid << " lands on a solid tile";
    // Each transition has stairs on its starting floor, which a walker can enter.
    bool has_stairs = false;
    for (const TriggerArea& area : floor(t.from_floor_id).scene.triggers) {
      if (area.transition_id != tid)
        continue;
      has_stairs = true;
      EXPECT_TRUE(walkable(t.from_floor_id, area.position)) << tid;
    }
    EXPECT_TRUE(has_stairs) << tid;
  }
  for (const auto& [id, f] : *floors) {
    EXPECT_TRUE(f.scene.has_ysort) << id;
    EXPECT_FALSE(f.scene.solid_layers().empty()) << id;
    EXPECT_TRUE(f.scene.has_player_anchor) << id;
    EXPECT_EQ(f.scene.player_anchor_parent, "YSort") << id;
    for (const TriggerArea& area : f.scene.triggers) {
      ASSERT_TRUE(area.transition_id.has_value()) << id;
      const auto t = registry->get_transition(*area.transition_id);
      ASSERT_TRUE(t.has_value()) << id << ": stairs ask for " << *area.transition_id;
      EXPECT_EQ(t->from_floor_id, id) << *area.transition_id;
    }
  }
  EXPECT_EQ(floor("overworld").scene.map_label, "mapa");
  // Every painted cell has an image to be drawn with.
  for (const auto& [id, f] : *floors) {
    ASSERT_EQ(f.scene.tilesets.size(), 1u) << id;
    const TileSetRef& ts = f.scene.tilesets[0];
    const auto image = ResourcePaths::resolve(ts.image);
    ASSERT_TRUE(image.has_value()) << id;
    EXPECT_TRUE(std::filesystem::is_regular_file(*image)) << ts.image;
    for (const TileLayer& layer : f.scene.layers) {
      for (const TileLayerCell& cell : layer.cells) {
        ASSERT_GE(cell.gid, ts.firstgid) << id << "/" << layer.name;
        ASSERT_LT(cell.gid, ts.firstgid + ts.tile_count) << id << "/" << layer.name;
      }
    }
  }
  EXPECT_EQ(floor("subsolo_1").scene.map_label, "SUBSOLO");
  EXPECT_EQ(floor("training_area").scene.map_label, "TRAINING");
}

TEST_F(ShippedMaps, FixedPositionsLieOnTheRightTiles) {
  const Vector2 respawn = MovementSystem::tile_to_world_center({0, 0});
  EXPECT_TRUE(walkable("overworld", respawn));
  EXPECT_TRUE(floor("overworld").protection.count({0, 0})) << "respawn lies in the town's zone";

  const Vector2 entry{-560, 80};
  const Vector2 exit{95, -1};
  EXPECT_TRUE(walkable("training_area", entry));
  EXPECT_TRUE(floor("training_area").training.count(MovementSystem::world_to_tile(entry)));
  EXPECT_TRUE(walkable("training_area", exit));
  EXPECT_FALSE(floor("training_area").training.count(MovementSystem::world_to_tile(exit)));
  EXPECT_FALSE(floor("training_area").training.count(MovementSystem::world_to_tile({9999, 9999})));
  EXPECT_FALSE(floor("training_area").protection.empty());
  EXPECT_TRUE(floor("overworld").training.empty());

  // The room is closed: only the portals lead in and out.
  EXPECT_FALSE(reachable("training_area", exit, entry));
  const auto back = registry->get_transition("training_area_to_overworld");
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(
      reachable("training_area", exit, floor("training_area").scene.triggers.at(0).position));

  // From the respawn a player can walk to the stairs and to every field; below, from the
  // landing to the boss.
  const auto down = *registry->get_transition("overworld_to_subsolo_1");
  for (const TriggerArea& a : floor("overworld").scene.triggers) {
    EXPECT_TRUE(reachable("overworld", respawn, a.position)) << a.name;
  }
  for (const MonsterSpawnPoint& sp : floor("overworld").scene.monster_spawns) {
    EXPECT_TRUE(reachable("overworld", respawn, sp.position)) << sp.name;
  }
  for (const MonsterSpawnPoint& sp : floor("subsolo_1").scene.monster_spawns) {
    EXPECT_TRUE(reachable("subsolo_1", down.to_position, sp.position)) << sp.name;
  }
}

TEST_F(ShippedMaps, PortalsLeadIntoAndOutOfTheRoom) {
  const auto& town = floor("overworld").scene.training_portals;
  const auto& room = floor("training_area").scene.training_portals;
  ASSERT_EQ(town.size(), 1u);
  EXPECT_TRUE(town[0].is_entrance);
  ASSERT_EQ(room.size(), 1u);
  EXPECT_FALSE(room[0].is_entrance);
  EXPECT_TRUE(
      floor("training_area").training.count(MovementSystem::world_to_tile(room[0].position)));
}

TEST_F(ShippedMaps, MonsterMarkersAreValidAndTheBossKeepsItsOwnTimes) {
  std::set<std::string> species_placed;
  int bosses = 0;
  for (const auto& [id, f] : *floors) {
    for (const MonsterSpawnPoint& sp : f.scene.monster_spawns) {
      EXPECT_TRUE(MonsterRegistry::instance().has_species(sp.species)) << sp.name;
      species_placed.insert(sp.species);
      EXPECT_GE(sp.quantity, 1) << sp.name;
      const Vector2i c = MovementSystem::world_to_tile(sp.position);
      EXPECT_TRUE(f.grid.is_walkable(c)) << sp.name << " stands on a solid tile";
      if (sp.species == "training_dummy") {
        EXPECT_TRUE(f.training.count(c)) << sp.name;
      } else {
        EXPECT_FALSE(f.protection.count(c)) << sp.name << " spawns monsters in a protection zone";
      }
      // Enough free tiles in the square for every monster of the marker.
      const int r = static_cast<int>(sp.radius / TileGridConfig::TILE_SIZE);
      int free = 0;
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx)
          free += f.grid.is_walkable({c.x + dx, c.y + dy});
      }
      EXPECT_GE(free, sp.quantity) << sp.name;
      if (sp.species == "slime_boss") {
        ++bosses;
        EXPECT_EQ(id, "subsolo_1");
        EXPECT_EQ(sp.quantity, 1);
        EXPECT_DOUBLE_EQ(sp.respawn_time, 1200.0);
      }
    }
  }
  EXPECT_EQ(bosses, 1);
  EXPECT_EQ(species_placed,
            (std::set<std::string>{"slime", "red_slime", "devil_slime", "slime_boss", "sand_worm",
                                   "skeleton", "training_dummy"}));
}

TEST_F(ShippedMaps, NpcMarkersCoverEveryKindWithValidFields) {
  const std::set<std::string> quests{"slay_slimes", "slay_skeletons", "stop_slime_infestation"};
  std::set<NpcData::NpcType> kinds;
  std::set<std::string> names;
  bool sage_offers_the_main_quest = false;
  for (const auto& [id, f] : *floors) {
    for (const NpcSpawnPoint& sp : f.scene.npc_spawns) {
      const NpcData npc = sp.to_npc_data();
      kinds.insert(npc.type);
      EXPECT_TRUE(names.insert(npc.npc_name).second) << "two NPCs named " << npc.npc_name;
      EXPECT_FALSE(npc.dialogue_lines.empty()) << npc.npc_name;
      EXPECT_TRUE(f.grid.is_walkable(MovementSystem::world_to_tile(sp.position))) << npc.npc_name;
      for (const std::string& q : npc.quest_ids)
        EXPECT_TRUE(quests.count(q)) << q;
      for (std::size_t i = 0; i < npc.travel_destinations.size(); ++i) {
        EXPECT_TRUE(f.grid.is_walkable(
            MovementSystem::world_to_tile(npc.travel_destinations.value_at(i).as_vector2())))
            << npc.npc_name << " sends players into a wall: " << npc.travel_destinations.key_at(i);
      }
      if (npc.npc_name == "Old Sage") {
        sage_offers_the_main_quest =
            !npc.quest_ids.empty() && npc.quest_ids.front() == "stop_slime_infestation";
      }
    }
  }
  EXPECT_EQ(kinds.size(), 8u) << "every NPC kind stands somewhere";
  EXPECT_TRUE(sage_offers_the_main_quest);
}

// Where a new character stands when it begins a walk out of town: the start (also the respawn
// point), each tile where a walker leaves the town's protection zone (its gates), and each place
// the guide sends players to.
struct WayOut {
  std::string name;
  Vector2 position;
};

std::vector<WayOut> ways_out_of_town(const Floor& overworld) {
  std::vector<WayOut> out{{"the start", MovementSystem::tile_to_world_center({0, 0})}};
  std::vector<Vector2i> gates;
  for (const Vector2i& zone : overworld.protection) {
    for (Vector2i step : {Vector2i{1, 0}, Vector2i{-1, 0}, Vector2i{0, 1}, Vector2i{0, -1}}) {
      const Vector2i t{zone.x + step.x, zone.y + step.y};
      if (!overworld.protection.count(t) && overworld.grid.is_walkable(t) &&
          std::find(gates.begin(), gates.end(), t) == gates.end())
        gates.push_back(t);
    }
  }
  for (const Vector2i& t : gates)
    out.push_back({"the gate at (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ")",
                   MovementSystem::tile_to_world_center(t)});
  for (const NpcSpawnPoint& sp : overworld.scene.npc_spawns) {
    const NpcData npc = sp.to_npc_data();
    for (std::size_t i = 0; i < npc.travel_destinations.size(); ++i)
      out.push_back({"\"" + npc.travel_destinations.key_at(i) + "\"",
                     npc.travel_destinations.value_at(i).as_vector2()});
  }
  return out;
}

// How far from `from` a walker is first noticed by the monsters of a field: they wander in the
// square of the marker's radius and see the species' sight range beyond it.
float first_noticed_at(const MonsterSpawnPoint& sp, Vector2 from) {
  const float dx = std::max(std::abs(from.x - sp.position.x) - static_cast<float>(sp.radius), 0.f);
  const float dy = std::max(std::abs(from.y - sp.position.y) - static_cast<float>(sp.radius), 0.f);
  return std::hypot(dx, dy) -
         static_cast<float>(MonsterRegistry::instance().get_data(sp.species).sight_range);
}

std::string in_tiles(float units) {
  return std::to_string(static_cast<int>(std::floor(units / TileGridConfig::TILE_SIZE))) + " tiles";
}

// A new character's first minute out of town, by any way out, meets nothing but slimes: every
// other species kills one in a few blows or outlasts it.
TEST_F(ShippedMaps, ANewCharactersFirstMinuteOutOfTownMeetsOnlySlimes) {
  const float minute_walk = static_cast<float>(VocationData::BASE_SPEED * 60.0);
  const std::vector<WayOut> ways = ways_out_of_town(floor("overworld"));
  ASSERT_GT(ways.size(), 1u) << "the town has no way out";
  for (const MonsterSpawnPoint& sp : floor("overworld").scene.monster_spawns) {
    if (sp.species == "slime")
      continue;
    for (const WayOut& way : ways) {
      const float noticed = first_noticed_at(sp, way.position);
      EXPECT_GE(noticed, minute_walk)
          << sp.name << " (" << sp.species << ") notices a walker " << in_tiles(noticed) << " from "
          << way.name << "; a minute's walk is " << in_tiles(minute_walk);
    }
  }
}

// Out from the town the fields grade up: a species that hits harder lies farther out than one
// that hits softer, so a walker meets the slimes first and the red slimes and the sand worm last.
TEST_F(ShippedMaps, TheOverworldsFieldsHitHarderFartherFromTheStart) {
  const Vector2 start = MovementSystem::tile_to_world_center({0, 0});
  const auto& fields = floor("overworld").scene.monster_spawns;
  const MonsterRegistry& species = MonsterRegistry::instance();
  for (const MonsterSpawnPoint& near : fields) {
    for (const MonsterSpawnPoint& far : fields) {
      if (species.get_data(far.species).max_damage <= species.get_data(near.species).max_damage)
        continue;
      EXPECT_GT(first_noticed_at(far, start), first_noticed_at(near, start))
          << far.name << " (" << far.species << ", " << in_tiles(first_noticed_at(far, start))
          << " out) hits harder than " << near.name << " (" << near.species << ", "
          << in_tiles(first_noticed_at(near, start)) << " out) but is no farther";
    }
  }
}

// Nothing the world places a creature on may be a wall: a walk can leave a solid tile but
// never enter one, so a monster, an NPC or a respawned player placed there would be stuck.
TEST_F(ShippedMaps, NoMarkerOrRespawnPointStandsOnASolidTile) {
  for (const auto& [id, f] : *floors) {
    for (const MonsterSpawnPoint& sp : f.scene.monster_spawns)
      EXPECT_TRUE(walkable(id, sp.position)) << id << ": spawn marker " << sp.name;
    for (const NpcSpawnPoint& sp : f.scene.npc_spawns)
      EXPECT_TRUE(walkable(id, sp.position)) << id << ": NPC marker " << sp.to_npc_data().npc_name;
  }
  // Respawn and the repair of a bad saved location both put the player here.
  EXPECT_TRUE(walkable("overworld", MovementSystem::tile_to_world_center({0, 0})));
}

TEST(ShippedContent, GeneratedFilesMatchTheirSources) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed";
  }
  const std::string dir = KASDOR_SOURCE_DIR;
  EXPECT_EQ(std::system(("python3 " + dir + "/tools/make_maps.py --check").c_str()), 0)
      << "maps/ differs from tools/map_sources: run tools/make_maps.py";
  EXPECT_EQ(std::system(("python3 " + dir + "/tools/make_tiles.py --check").c_str()), 0)
      << "assets/tiles differs from tools/make_tiles.py: run it";
}

} // namespace
} // namespace kasdor
