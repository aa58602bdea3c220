/*
 * Builds small map scenes as JSON in memory and checks what the loader makes of them. The helpers
 * produce tile layers, properties and marker objects, scene_with nests them under one YSort group,
 * and the text goes through FloorSceneLoader::parse. Two tests carry the loaded scene on into
 * FloorGridBuilder to see the walkable grid it leads to. The others separate two kinds of bad
 * input: a bad marker field costs a warning and falls back to its default, while a malformed layer
 * or document yields an error and no scene.
 */
#include "shared/data/floor_scene_loader.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log.hpp"
#include "shared/systems/floor_grid_builder.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

using json = nlohmann::json;

// Each cell gets its own chunk, so two cells in the same 16x16 area give two chunks with the same
// origin. The loader has to merge them: the four wall cells at y 1 in the first test arrive as
// four chunks at (0, 0).
json tile_layer(const std::string& name, std::vector<std::pair<int, int>> cells) {
  // One 16x16 chunk per cell keeps the fixture short and exercises negative chunk origins.
  json chunks = json::array();
  for (auto [x, y] : cells) {
    // Rounds down to a multiple of 16, also below zero, where plain integer division would round
    // towards zero. For x = -20 this gives -(35 / 16) * 16 = -32, so the cell sits at column 12 of
    // its chunk; plain division would give -16 and a column of -4.
    const int cx = x >= 0 ? x / 16 * 16 : -((-x + 15) / 16) * 16;
    const int cy = y >= 0 ? y / 16 * 16 : -((-y + 15) / 16) * 16;
    std::vector<int> data(256, 0);
    // Cells are stored row by row, and 0 means empty. Cell (-20, -3) lies in the chunk at (-32,
    // -16), so its index is 13 * 16 + 12 = 220.
    data[static_cast<std::size_t>((y - cy) * 16 + (x - cx))] = 3;
    chunks.push_back({{"x", cx}, {"y", cy}, {"width", 16}, {"height", 16}, {"data", data}});
  }
  return {{"type", "tilelayer"}, {"name", name}, {"chunks", chunks}};
}

json prop(const std::string& name, json value, const std::string& type = "string") {
  return {{"name", name}, {"type", type}, {"value", value}};
}

json point(const std::string& name, const std::string& kind, double x, double y,
           json props = json::array()) {
  return {{"name", name}, {"type", kind}, {"point", true},
          {"x", x},       {"y", y},       {"properties", props}};
}

json rect(const std::string& name, const std::string& kind, double x, double y, double w, double h,
          json props = json::array()) {
  return {{"name", name}, {"type", kind},       {"x", x}, {"y", y}, {"width", w},
          {"height", h},  {"properties", props}};
}

// The marker group is appended after the tile layers, so the first tile layer stays at
// layers[0].layers[0]. The malformed scenes below reach into the JSON by that path.
json scene_with(json ysort_layers, json objects, std::string root_class = "mapa") {
  ysort_layers.push_back({{"type", "objectgroup"}, {"name", "Markers"}, {"objects", objects}});
  return {
      {"type", "map"},
      {"orientation", "orthogonal"},
      {"infinite", true},
      {"tilewidth", 32},
      {"tileheight", 32},
      {"class", root_class},
      {"layers", json::array({{{"type", "group"}, {"name", "YSort"}, {"layers", ysort_layers}}})}};
}

FloorSceneLoadResult parse(const json& j) { return FloorSceneLoader::parse(j.dump()); }

TEST(FloorSceneLoader, ReadsLayersTriggersMarkersAndAnchor) {
  const json j = scene_with(
      json::array({tile_layer("ChaoLayer", {{-20, -3}, {0, 0}}),
                   tile_layer("ParedesLayer", {{1, 1}, {2, 1}, {3, 1}, {0, 1}}),
                   tile_layer("ProtectionZone", {{-1, -1}, {0, 0}})}),
      json::array(
          {point("PlayerAnchor", "", 16, 16), point("slimes", "MonsterSpawnPoint", 320, 96),
           point("boss", "MonsterSpawnPoint", 600, 600,
                 {prop("species", "slime_boss"), prop("quantity", 1, "int"),
                  prop("respawn_time", 1200.0, "float"), prop("radius", 64, "float")}),
           point("guide", "NpcSpawnPoint", 100, 50),
           point("merchant", "NpcSpawnPoint", 200, 50,
                 {prop("npc_name", "Mira"), prop("npc_type", "TRADE"),
                  prop("sprite_texture", "../../assets/npc.png", "file"),
                  prop("shop_buy_prices", R"({"Bow": 120, "Wand": 90})"),
                  prop("dialogue_topics", R"({"help": ["Ask me about bows."]})"),
                  prop("trainable_vocations", "[0, 3]"),
                  prop("travel_destinations", R"({"gate": {"x": 500, "y": 500}})")}),
           rect("stairs", "entrada_subsolo", 32, 32, 64, 32),
           rect("exit", "TrainingPortal", 0, 0, 32, 32, {prop("is_entrance", false, "bool")})}));
  // The second argument is the directory that relative file properties start from:
  // "../../assets/npc.png" seen from maps/town becomes "assets/npc.png".
  FloorSceneLoadResult r = FloorSceneLoader::parse(j.dump(), "maps/town");
  ASSERT_TRUE(r.scene.has_value()) << r.error;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  const TilemapGridMap& s = *r.scene;
  EXPECT_EQ(s.map_label, "mapa");
  EXPECT_EQ(s.minimap_floor_color, (Color{0.55f, 0.62f, 0.32f, 1.0f}));
  ASSERT_NE(s.find_layer("ChaoLayer"), nullptr);
  // The rectangle spans the painted cells, not their chunks: x from -20 to 0 is 21 wide, y from -3
  // to 0 is 4 high.
  EXPECT_EQ(s.find_layer("ChaoLayer")->used_rect(), (Rect2i{{-20, -3}, {21, 4}}));
  // Of the three tile layers just ParedesLayer counts as solid; ground and protection zone do not
  // block.
  EXPECT_EQ(s.solid_layers().size(), 1u);
  EXPECT_TRUE(s.has_player_anchor);
  EXPECT_EQ(s.player_anchor_parent, "YSort");

  ASSERT_EQ(s.monster_spawns.size(), 2u);
  const MonsterSpawnPoint& slimes = s.monster_spawns[0];
  // The slimes marker carries no properties, so these four values are the defaults. The boss
  // marker after it overrides them, and markers keep their order in the scene.
  EXPECT_EQ(slimes.species, "slime");
  EXPECT_EQ(slimes.quantity, 5);
  EXPECT_DOUBLE_EQ(slimes.radius, 160.0);
  EXPECT_DOUBLE_EQ(slimes.respawn_time, 15.0);
  EXPECT_EQ(s.monster_spawns[1].species, "slime_boss");
  EXPECT_EQ(s.monster_spawns[1].quantity, 1);
  EXPECT_DOUBLE_EQ(s.monster_spawns[1].respawn_time, 1200.0);

  ASSERT_EQ(s.npc_spawns.size(), 2u);
  const NpcData guide = s.npc_spawns[0].to_npc_data();
  // The object's own name, "guide", is not used as the NPC's name; without an npc_name property
  // the default applies.
  EXPECT_EQ(guide.npc_name, "NPC");
  EXPECT_EQ(guide.type, NpcData::NpcType::DIALOGUE);
  EXPECT_EQ(guide.sprite_path, "");
  const NpcData mira = s.npc_spawns[1].to_npc_data();
  EXPECT_EQ(mira.type, NpcData::NpcType::TRADE);
  EXPECT_EQ(mira.sprite_path, "assets/npc.png");
  // Prices, topics, vocations and destinations are JSON text inside string properties, so they are
  // parsed a second time. A destination's x and y become one Vector2.
  EXPECT_EQ(mira.shop_buy_prices, (Dictionary{{"Bow", 120}, {"Wand", 90}}));
  EXPECT_EQ(mira.trainable_vocations, (std::vector<std::int64_t>{0, 3}));
  EXPECT_EQ(mira.travel_destinations.get("gate"), Variant(Vector2{500, 500}));
  EXPECT_EQ(mira.dialogue_topics.get("help"), Variant(Array{"Ask me about bows."}));

  ASSERT_EQ(s.triggers.size(), 1u);
  // The rectangle has no properties; its type, entrada_subsolo, is enough to give it this
  // transition.
  EXPECT_EQ(s.triggers[0].transition_id, "overworld_to_subsolo_1");
  ASSERT_EQ(s.training_portals.size(), 1u);
  EXPECT_FALSE(s.training_portals[0].is_entrance);

  // Built as the server and the client build it: the wall under the stairs rectangle is
  // walkable, the walls beside it stay solid.
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  FloorGridBuilder builder(s, grid);
  ASSERT_TRUE(builder.run_to_end());
  // All four wall cells are counted, including the two that the stairs rectangle opens again. That
  // rectangle starts at (32, 32) and is 64x32, so with 32-unit tiles it covers (1, 1) and (2, 1).
  EXPECT_EQ(builder.solid_tiles(), 4);
  // The region is the union of the layers' used cells with a margin of 10 tiles on each side. The
  // cells span x -20 to 3 and y -3 to 1, that is 24x5, which grows to 44x25 starting at (-30,
  // -13).
  EXPECT_EQ(grid.region(), (Rect2i{{-30, -13}, {44, 25}}));
  EXPECT_TRUE(grid.is_walkable({1, 1}));
  EXPECT_TRUE(grid.is_walkable({2, 1}));
  EXPECT_TRUE(grid.is_point_solid({0, 1}));
  EXPECT_TRUE(grid.is_point_solid({3, 1}));
  EXPECT_EQ(MovementSystem::get_protection_cells_from_tilemap(*s.find_layer("ProtectionZone")),
            (TileCoordSet{{-1, -1}, {0, 0}}));
}

TEST(FloorSceneLoader, GroundOnlySceneGivesTheErrorLineAndLeavesTheGridAlone) {
  FloorSceneLoadResult r = parse(
      scene_with(json::array({tile_layer("ChaoLayer", {{0, 0}})}), json::array(), "mapa_subsolo"));
  // A scene without walls still parses; it is the builder that refuses it.
  ASSERT_TRUE(r.scene.has_value());
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  // Marks one cell beforehand, so a grid that was cleared or resized before the failure would be
  // noticed below.
  grid.set_point_solid({4, 4}, true);
  ScopedLogCapture log;
  FloorGridBuilder builder(*r.scene, grid);
  EXPECT_FALSE(builder.run_to_end());
  EXPECT_TRUE(log.contains(
      "SUBSOLO: nenhuma camada de TileMap válida foi encontrada para construir o pathfinding."));
  EXPECT_EQ(grid.region(), (Rect2i{{-50, -50}, {100, 100}}));
  EXPECT_TRUE(grid.is_point_solid({4, 4}));
}

TEST(FloorSceneLoader, BadMarkerFieldsFallBackToDefaultsWithAWarning) {
  struct Case {
    const char* shows;
    json props;
    const char* kind;
  };
  const Case cases[] = {
      {"negative quantity", {prop("quantity", -1, "int")}, "MonsterSpawnPoint"},
      {"quantity as text", {prop("quantity", "five")}, "MonsterSpawnPoint"},
      {"negative radius", {prop("radius", -3.0, "float")}, "MonsterSpawnPoint"},
      {"unknown NPC type", {prop("npc_type", "WIZARD")}, "NpcSpawnPoint"},
      {"prices not JSON", {prop("shop_buy_prices", "{Bow: 1")}, "NpcSpawnPoint"},
      {"negative price", {prop("shop_sell_prices", R"({"Bow": -5})")}, "NpcSpawnPoint"},
      {"unknown vocation", {prop("trainable_vocations", "[7]")}, "NpcSpawnPoint"},
      {"uppercase topic", {prop("dialogue_topics", R"({"Help": ["x"]})")}, "NpcSpawnPoint"},
      {"destination without y",
       {prop("travel_destinations", R"({"a": {"x": 1}})")},
       "NpcSpawnPoint"},
      {"texture outside the resources",
       {prop("sprite_texture", "../../../../etc/passwd", "file")},
       "NpcSpawnPoint"},
  };
  for (const Case& c : cases) {
    FloorSceneLoadResult r =
        parse(scene_with(json::array(), json::array({point("m", c.kind, 0, 0, c.props)})));
    // A bad field must not cost the whole scene, and the at(0) lookups below also need the marker
    // itself to survive.
    ASSERT_TRUE(r.scene.has_value()) << c.shows;
    EXPECT_FALSE(r.warnings.empty()) << c.shows;
    // Checks the defaults of the marker's whole kind, not just the damaged field, so a bad value
    // cannot spill over into its neighbours.
    if (std::string(c.kind) == "MonsterSpawnPoint") {
      const MonsterSpawnPoint& m = r.scene->monster_spawns.at(0);
      EXPECT_EQ(m.quantity, 5) << c.shows;
      EXPECT_DOUBLE_EQ(m.radius, 160.0) << c.shows;
    } else {
      const NpcData n = r.scene->npc_spawns.at(0).to_npc_data();
      EXPECT_EQ(n.type, NpcData::NpcType::DIALOGUE) << c.shows;
      EXPECT_TRUE(n.shop_buy_prices.empty() && n.shop_sell_prices.empty()) << c.shows;
      EXPECT_TRUE(n.trainable_vocations.empty()) << c.shows;
      EXPECT_TRUE(n.travel_destinations.empty()) << c.shows;
      EXPECT_EQ(n.sprite_path, "") << c.shows;
    }
  }
}

TEST(FloorSceneLoader, MalformedScenesAreRefusedWithAnError) {
  json base64 = scene_with(json::array({tile_layer("ParedesLayer", {{0, 0}})}), json::array());
  base64["layers"][0]["layers"][0]["encoding"] = "base64";
  json short_chunk = scene_with(json::array({tile_layer("ParedesLayer", {{0, 0}})}), json::array());
  // Two cells where a 16x16 chunk needs 256.
  short_chunk["layers"][0]["layers"][0]["chunks"][0]["data"] = json::array({1, 2});
  json huge_chunk = short_chunk;
  huge_chunk["layers"][0]["layers"][0]["chunks"][0]["width"] = 1 << 20;
  json text_cell = scene_with(json::array({tile_layer("ParedesLayer", {{0, 0}})}), json::array());
  // Replaces a number by text while the length stays right, so the cell's type alone makes this
  // chunk invalid.
  text_cell["layers"][0]["layers"][0]["chunks"][0]["data"][0] = "wall";
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"compressed layer", base64.dump()},
      {"chunk shorter than its size", short_chunk.dump()},
      {"chunk side absurd", huge_chunk.dump()},
      {"cell that is text", text_cell.dump()},
  };
  // Refusal means both no scene and a reason in error; a warning would not be enough here.
  for (const auto& [shows, text] : cases) {
    FloorSceneLoadResult r = FloorSceneLoader::parse(text);
    EXPECT_FALSE(r.scene.has_value()) << shows;
    EXPECT_FALSE(r.error.empty()) << shows;
  }
}

} // namespace
} // namespace kasdor
