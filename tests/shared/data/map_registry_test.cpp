/*
 * Writes small map directories to a temporary folder and checks what MapRegistry reads from them.
 * Each test lays out its config.json files first, then calls load_from once and queries floors and
 * transitions by id. The tests fix the defaults for absent fields, the order and precedence of
 * duplicate floors, and the messages for maps that are skipped. The last test converts definitions
 * to and from dictionaries without any files.
 */
#include "shared/data/map_registry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/log.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

class MapRegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() / ("kasdor_maps_" + std::to_string(rd()));
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // load_from reads it.
    std::ofstream(root / rel) << text;
  }

  fs::path root;
  // GoogleTest builds a new fixture for each test, so no floors carry over from one test to the
  // next.
  MapRegistry registry;
};

TEST_F(MapRegistryTest, ReadsFloorsAndTransitionsWithTheirDefaults) {
  write("town/config.json", R"({
    "floors": [{"floor_id": "overworld", "z_level": 2.9, "scene_path": "maps/town/a.tmj"},
               {"floor_id": "cellar"}],
    "transitions": [
      {"transition_id": "down", "from_floor": "overworld", "to_floor": "cellar",
       "to_position": {"x": 100, "y": 37}},
      {"transition_id": "no_position", "from_floor": "cellar", "to_floor": "overworld"},
      {"transition_id": "no_y", "to_position": {"x": 64}}
    ]})");
  registry.load_from(root);

  auto overworld = registry.get_data("overworld");
  ASSERT_TRUE(overworld.has_value());
  EXPECT_EQ(overworld->map_name, "town") << "without map_name the directory names the map";
  // The fraction is cut off, not rounded: 2.9 becomes 2.
  EXPECT_EQ(overworld->z_level, 2);
  EXPECT_EQ(overworld->scene_path, "maps/town/a.tmj");
  EXPECT_EQ(registry.get_data("cellar")->scene_path, "");
  EXPECT_EQ(registry.all_floor_ids(), (std::vector<std::string>{"overworld", "cellar"}));

  auto down = registry.get_transition("down");
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->from_floor_id, "overworld");
  EXPECT_EQ(down->to_floor_id, "cellar");
  EXPECT_EQ(down->to_position, (Vector2{100, 37}));
  EXPECT_EQ(registry.get_transition("no_position")->to_position, (Vector2{0, 0}));
  // Each coordinate falls back to 0 on its own, so an absent y does not discard the x of 64.
  EXPECT_EQ(registry.get_transition("no_y")->to_position, (Vector2{64, 0}));
  EXPECT_FALSE(registry.get_transition("nope").has_value());
  EXPECT_FALSE(registry.has_floor("nope"));
}

TEST_F(MapRegistryTest, DuplicateFloorTakesTheLastRecordAndKeepsTheFirstPlace) {
  // The result depends on a_first being read before b_second, so directories have to be visited in
  // name order.
  write("a_first/config.json", R"({"map_name": "first", "floors": [
      {"floor_id": "overworld", "scene_path": "one"}, {"floor_id": "other"}]})");
  write("b_second/config.json", R"({"map_name": "second", "floors": [
      {"floor_id": "extra"}, {"floor_id": "overworld", "scene_path": "two"}]})");
  registry.load_from(root);
  EXPECT_EQ(registry.get_data("overworld")->scene_path, "two");
  EXPECT_EQ(registry.get_data("overworld")->map_name, "second");
  // A repeated id replaces the record but keeps its slot: overworld and other come from the first
  // map, then extra is appended and overworld stays in front.
  EXPECT_EQ(registry.all_floor_ids(), (std::vector<std::string>{"overworld", "other", "extra"}));
}

TEST_F(MapRegistryTest, BadMapsAreSkippedWithTheirMessagesAndTheRestStillLoads) {
  // Hidden directories are passed over without a message, unlike the broken ones.
  write(".hidden/config.json", R"({"floors": [{"floor_id": "secret"}]})");
  write("broken/config.json", "{ not json");
  write("array/config.json", "[1, 2]");
  fs::create_directories(root / "empty");
  // A JSON file lying directly in the root is not a map; its floor must not appear in the list
  // below.
  write("loose_file.json", R"({"floors": [{"floor_id": "loose"}]})");
  // Wrong types are ignored field by field: the floor still loads, and the numeric map_name gives
  // way to the directory name.
  write("good/config.json", R"({"floors": [{"floor_id": "overworld"}],
      "transitions": "not a list", "map_name": 7})");
  ScopedLogCapture log;
  registry.load_from(root);

  EXPECT_EQ(registry.all_floor_ids(), (std::vector<std::string>{"overworld"}));
  EXPECT_EQ(registry.get_data("overworld")->map_name, "good");
  // Valid JSON that is not an object, such as the array, gets the same message as text that cannot
  // be parsed.
  EXPECT_TRUE(log.contains("MapRegistry: '" + (root / "broken" / "config.json").string() +
                           "' is not valid JSON -- skipped."));
  EXPECT_TRUE(log.contains("MapRegistry: '" + (root / "array" / "config.json").string() +
                           "' is not valid JSON -- skipped."));
  EXPECT_TRUE(log.contains("MapRegistry: no config.json found in '" + (root / "empty").string() +
                           "' -- skipped."));
  EXPECT_FALSE(log.contains(".hidden"));
  for (const auto& line : log.lines())
    EXPECT_EQ(line.level, Log::Level::ERROR) << line.text;
}

TEST_F(MapRegistryTest, MissingRootRegistersNothing) {
  ScopedLogCapture log;
  registry.load_from(root / "absent");
  EXPECT_TRUE(registry.all_floor_ids().empty());
  EXPECT_TRUE(log.contains("MapRegistry: '" + (root / "absent").string() +
                           "' not found -- no floors registered."));
}

TEST(MapDefinition, FromDictionaryFallsBackToTheFloorIdAsMapName) {
  const MapDefinition m =
      MapDefinition::from_dict(Dictionary{{"floor_id", "cave"}, {"z_level", "x"}});
  EXPECT_EQ(m.map_name, "cave");
  EXPECT_EQ(m.z_level, 0);
  EXPECT_EQ(MapDefinition::from_dict(m.to_dict()).to_dict(), m.to_dict());
  // A position may also be a ready Vector2, not just a dictionary with x and y as in the files.
  const auto t = MapTransitionDefinition::from_dict(
      Dictionary{{"transition_id", "t"}, {"to_position", Vector2{1.0f, 2.0f}}});
  EXPECT_EQ(t.to_position, (Vector2{1, 2}));
}

} // namespace
} // namespace kasdor
