/*
 * Covers the path from an effect file to a hit decision. The loader walks a JSON tree of nested
 * elements and flattens it into parallel lists of circle centres and radii, drawn as if the caster
 * faced east. At cast time the direction is snapped to one of four, the circles are turned to it
 * and placed at the caster, and covers or find_circle tests a position against them. The last test
 * runs the real effect files through the same functions and checks that spells and files match one
 * to one in name.
 */
#include "shared/systems/spell_wave_geometry.hpp"

#include <gtest/gtest.h>

#include "shared/data/resource_paths.hpp"

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "shared/data/spell_data.hpp"
#include "tests/support/spell_effects.hpp"

namespace kasdor {
namespace {

// The y axis points down, so south is positive y.
const Vector2 EAST{1, 0}, WEST{-1, 0}, SOUTH{0, 1}, NORTH{0, -1};

// The root fields are pasted directly in front of the children key, so a non-empty argument must
// end with a comma. The children argument is a comma-separated list of objects without the
// surrounding brackets.
std::string effect(const std::string& root_fields, const std::string& children) {
  return R"({"root": {)" + root_fields + R"("children": [)" + children + "]}}";
}

// Each shape becomes one circle. A rectangle uses half its diagonal: 30 by 40 gives the root of
// 15² + 20², which is 25. A capsule uses the larger of its radius and half its height, so 10 and
// 30 give 15 but 12 and 10 give 12. Other kinds get 16. The radius is then multiplied by the mean
// of the accumulated scales: 1 and 3 turn 10 into 20.
TEST(SpellWaveGeometry, LoaderFramesAndShapeRadii) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Vector2> points;
    std::vector<double> radii;
  };
  // A bare field without braces, so that it can be joined with position, scale or children inside
  // one element.
  const std::string circle10 = R"("shape": {"type": "circle", "radius": 10})";
  const Case cases[] = {
      {"plain circle", effect("", R"({"position": [32, 0], )" + circle10 + "}"), {{32, 0}}, {10}},
      {"circle under a parent scaled 2",
       effect("", R"({"scale": [2, 2], "children": [{"position": [5, 0], )" + circle10 + "}]}"),
       {{10, 0}},
       {20}},
      {"uneven scale takes the mean of the axes",
       effect("", R"({"scale": [1, 3], )" + circle10 + "}"),
       {{0, 0}},
       {20}},
      {"rectangle 30 by 40",
       effect("", R"({"shape": {"type": "rectangle", "size": [30, 40]}})"),
       {{0, 0}},
       {25}},
      {"capsule radius 10 height 30",
       effect("", R"({"shape": {"type": "capsule", "radius": 10, "height": 30}})"),
       {{0, 0}},
       {15}},
      {"capsule wider than half its height",
       effect("", R"({"shape": {"type": "capsule", "radius": 12, "height": 10}})"),
       {{0, 0}},
       {12}},
      {"other shape kind", effect("", R"({"shape": {"type": "polygon"}})"), {{0, 0}}, {16}},
      {"root placement does not move points",
       effect(R"("position": [500, 500], )", R"({"position": [32, 0], )" + circle10 + "}"),
       {{32, 0}},
       {10}},
      {"root rotation and scale count",
       effect(R"("rotation_deg": 90, "scale": [2, 2], )",
              R"({"position": [32, 0], )" + circle10 + "}"),
       {{0, 64}},
       {20}},
      {"own point before descendants, then siblings in order",
       effect("", R"({"position": [32, 0], )" + circle10 +
                      R"(, "children": [{"position": [32, 0], )" + circle10 +
                      R"(}]}, {"position": [0, 32], )" + circle10 + "}"),
       {{32, 0}, {64, 0}, {0, 32}},
       {10, 10, 10}},
      {"element without shape adds nothing but its children count",
       effect("", R"({"shape": null, "position": [10, 0], "children": [{"position": [0, 5], )" +
                      circle10 + "}]}"),
       {{10, 5}},
       {10}},
  };
  for (const Case& c : cases) {
    // Parent transforms add up on the way down, except that the root's position is ignored while
    // its rotation and scale count. With a root turned by 90 degrees and scaled by 2, the child at
    // (32, 0) goes to (64, 0) and then to (0, 64).
    const WaveGeometry g = SpellWaveGeometry::parse_wave_geometry(c.text);
    ASSERT_EQ(g.points.size(), c.points.size()) << c.what;
    ASSERT_EQ(g.radii.size(), c.radii.size()) << c.what;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      // Positions are float and pass through rotations, hence the wider tolerance. Radii are
      // double and can be held to a much tighter one.
      EXPECT_NEAR(g.points[i].x, c.points[i].x, 1e-4) << c.what << " point " << i;
      EXPECT_NEAR(g.points[i].y, c.points[i].y, 1e-4) << c.what << " point " << i;
      EXPECT_NEAR(g.radii[i], c.radii[i], 1e-9) << c.what << " radius " << i;
    }
  }
}

// One damaged element empties the whole result. Returning the circles read so far would give a
// spell with a partial shape.
TEST(SpellWaveGeometry, DamagedFilesGiveNothing) {
  std::string deep = R"({"shape": {"type": "circle", "radius": 1}})";
  // Wraps a valid circle in one more level than MAX_DEPTH. The text is proper JSON with a usable
  // shape at the bottom, so a point would come out if the depth were not limited.
  for (std::size_t i = 0; i < SpellWaveGeometry::MAX_DEPTH + 1; ++i) {
    deep = R"({"children": [)" + deep + "]}";
  }
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not JSON", "{root"},
      {"no root", R"({"children": []})"},
      {"position not a pair", effect("", R"({"position": [1], "shape": {"type": "circle"}})")},
      {"radius not a number", effect("", R"({"shape": {"type": "circle", "radius": "big"}})")},
      {"negative radius", effect("", R"({"shape": {"type": "circle", "radius": -4}})")},
      {"shape without kind", effect("", R"({"shape": {"radius": 4}})")},
      {"children not a list", R"({"root": {"children": {}}})"},
      {"scale overflows to infinity",
       effect(R"("scale": [1e308, 1e308], )",
              R"({"scale": [1e308, 1e308], "shape": {"type": "circle", "radius": 1}})")},
      {"nested too deep", R"({"root": )" + deep + "}"},
  };
  for (const auto& c : cases) {
    const WaveGeometry g = SpellWaveGeometry::parse_wave_geometry(c.text);
    EXPECT_TRUE(g.points.empty() && g.radii.empty()) << c.what;
  }
}

TEST(SpellWaveGeometry, EffectNamesStayInsideTheEffectsFolder) {
  // Set to a fixed folder so that the expected path can be written out. The folder part of the
  // effect name is dropped and the last part becomes a .json file under assets/effects.
  ResourcePaths::set_root("/data");
  EXPECT_EQ(SpellWaveGeometry::effect_file("client/animations/fire_blast_spell"),
            std::filesystem::path("/data/assets/effects/fire_blast_spell.json"));
  // A refused name gives no path at all. The list covers empty names and parts, dots, backslashes,
  // capitals and absolute paths.
  for (const char* bad :
       {"", "client/animations/", "client/animations/..", "../../etc/passwd",
        "client/animations/Fire", "client/animations/a.b", "a\\b", "client//x", "/abs/x"}) {
    EXPECT_FALSE(SpellWaveGeometry::effect_file(bad).has_value()) << bad;
  }
  // The root is shared by all tests in the process, so it goes back to the source tree. The load
  // below then fails because the effect does not exist, and it gives empty geometry instead of an
  // error.
  ResourcePaths::set_root(KASDOR_SOURCE_DIR);
  EXPECT_TRUE(
      SpellWaveGeometry::load_wave_geometry("client/animations/no_such_effect").points.empty());
}

// The longer axis decides the direction and a tie goes to the horizontal one, so (-1, 1) is west.
// A zero or NaN vector has no usable direction and falls back to east, which is also the direction
// the shapes are drawn in.
TEST(SpellWaveGeometry, DirectionSnappingAndTurning) {
  const struct {
    Vector2 raw;
    Vector2 snapped;
  } snaps[] = {{{5, 1}, EAST},   {{-5, 1}, WEST},  {{1, 5}, SOUTH},
               {{1, -5}, NORTH}, {{0, 0}, EAST},   {{1, 1}, EAST},
               {{-1, 1}, WEST},  {{-1, -1}, WEST}, {{std::nanf(""), 3}, EAST}};
  for (const auto& s : snaps) {
    EXPECT_EQ(SpellWaveGeometry::snap_direction(s.raw), s.snapped) << s.raw.x << "," << s.raw.y;
  }
  // Turning is an exact quarter rotation without trigonometry errors, hence EXPECT_EQ. South maps
  // (x, y) to (-y, x), so (64, 10) becomes (-10, 64).
  const struct {
    Vector2 direction;
    Vector2 turned;
  } turns[] = {{EAST, {64, 10}}, {SOUTH, {-10, 64}}, {WEST, {-64, -10}}, {NORTH, {10, -64}}};
  for (const auto& t : turns) {
    EXPECT_EQ(SpellWaveGeometry::turn({64, 10}, t.direction), t.turned);
  }
}

TEST(SpellWaveGeometry, WaveTest) {
  SpellData one_point;
  one_point.wave_points = {{64, 0}};
  // No radii are given, so the circle takes this shared radius. Facing east from (100, 100) its
  // centre is at x 164 and its rim at 196. The rim itself counts as a hit, and 196.5 is already
  // outside.
  one_point.wave_hit_radius = 32;
  const Vector2 caster{100, 100};
  const struct {
    const char* what;
    Vector2 direction;
    Vector2 at;
    bool hit;
  } cases[] = {
      {"in front facing east", EAST, {164, 100}, true},
      {"behind facing east", EAST, {36, 100}, false},
      {"in front facing south", SOUTH, {100, 164}, true},
      {"east while facing south", SOUTH, {164, 100}, false},
      {"on the rim", EAST, {196, 100}, true},
      {"just past the rim", EAST, {196.5f, 100}, false},
      {"facing west", WEST, {36, 100}, true},
      {"facing north", NORTH, {100, 36}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpellWaveGeometry::covers(one_point, caster, c.direction, c.at), c.hit) << c.what;
  }

  EXPECT_EQ(SpellWaveGeometry::reach(one_point), 96.0) << "the rim of the farthest circle";

  SpellData two;
  two.wave_points = {{32, 0}, {40, 0}, {200, 0}};
  two.wave_radii = {16, 16}; // the third point falls back to the hit radius
  two.wave_hit_radius = 8;
  // The result is the index of the first circle in list order that holds the position, not of the
  // nearest. The first two span 16 to 48 and 24 to 56, so 36 lies in both and gives 0, while 54
  // lies only in the second. The third spans 192 to 208, so 209 gives -1.
  EXPECT_EQ(SpellWaveGeometry::find_circle(two, {0, 0}, EAST, {36, 0}), 0) << "first holder";
  EXPECT_EQ(SpellWaveGeometry::find_circle(two, {0, 0}, EAST, {54, 0}), 1);
  EXPECT_EQ(SpellWaveGeometry::find_circle(two, {0, 0}, EAST, {207, 0}), 2);
  EXPECT_EQ(SpellWaveGeometry::find_circle(two, {0, 0}, EAST, {209, 0}), -1);
}

// Every shipped effect file, read the way the server reads it.
TEST(SpellWaveGeometry, ShippedEffectFiles) {
  SpellSystem& table = spell_table_from_source_tree();
  const struct {
    const char* spell;
    std::size_t points;
    bool symmetric; // fixed waves: the same under both mirrors and the diagonal swap
    std::vector<Vector2> covered;
  } cases[] = {
      {"Fire Blast", 12, false, {{32, 0}}},
      {"Ice Blast", 12, false, {{32, 0}}},
      {"Energy Blast", 12, false, {{32, 0}}},
      {"Earth Blast", 12, false, {{32, 0}}},
      {"Energy Beam", 8, false, {{32, 0}}},
      {"Divine Blast", 25, true, {{32, 0}}},
      {"War Scream", 13, true, {{32, 0}, {96, 0}, {0, 0}, {32, 32}}},
      {"Ultimate Fire Explosion", 61, true, {{30, 0}, {40, 0}}},
      {"Ultimate Energy Explosion", 61, true, {{40, 0}}},
      {"Ultimate Earth Explosion", 61, true, {{40, 0}}},
      {"Ultimate Ice Explosion", 61, true, {{40, 0}}},
  };
  // Collects the file names the spells refer to, for the comparison with the folder at the end.
  std::set<std::string> used;
  for (const auto& c : cases) {
    const auto spell = table.get_spell(c.spell);
    ASSERT_NE(spell, nullptr) << c.spell;
    const auto file = SpellWaveGeometry::effect_file(spell->effect_scene_path);
    ASSERT_TRUE(file.has_value()) << c.spell;
    used.insert(file->filename().string());
    const WaveGeometry g = SpellWaveGeometry::load_wave_geometry(spell->effect_scene_path);
    ASSERT_EQ(g.points.size(), c.points) << c.spell;
    ASSERT_EQ(g.radii.size(), c.points) << c.spell;

    // Multisets ignore the order of the circles but still count duplicates, so a circle doubled on
    // one side only breaks the symmetry.
    std::multiset<std::tuple<long, long, long>> shape, mirrored_x, mirrored_y, swapped;
    for (std::size_t i = 0; i < g.points.size(); ++i) {
      EXPECT_GT(g.radii[i], 0.0) << c.spell << " circle " << i;
      // Rounding to whole hundredths removes float noise, which would otherwise make mirrored
      // coordinates differ. As integers they also have no negative zero.
      const long x = std::lround(g.points[i].x * 100), y = std::lround(g.points[i].y * 100);
      const long r = std::lround(g.radii[i] * 100);
      shape.insert({x, y, r});
      mirrored_x.insert({-x, y, r});
      mirrored_y.insert({x, -y, r});
      swapped.insert({y, x, r});
      // The shapes face east before turning, so in front means positive x. A centre at or behind
      // zero would place part of the wave at the caster's back.
      if (spell->directional_wave) {
        EXPECT_GT(g.points[i].x, 0.0f) << c.spell << ": every circle lies in front";
      }
    }
    if (c.symmetric) {
      EXPECT_EQ(shape, mirrored_x) << c.spell;
      EXPECT_EQ(shape, mirrored_y) << c.spell;
      EXPECT_EQ(shape, swapped) << c.spell;
    }
    for (Vector2 p : c.covered) {
      EXPECT_TRUE(SpellWaveGeometry::covers(*spell, {0, 0}, EAST, p))
          << c.spell << " covers " << p.x << "," << p.y;
    }
    // A distant point must stay outside in all four directions, which would reveal a circle with
    // an oversized radius or a stray position.
    for (Vector2 dir : {EAST, SOUTH, WEST, NORTH}) {
      EXPECT_FALSE(SpellWaveGeometry::covers(*spell, {0, 0}, dir, {2000, 2000})) << c.spell;
      EXPECT_FALSE(SpellWaveGeometry::covers(*spell, {0, 0}, dir, {3000, 3000})) << c.spell;
    }
  }
  std::set<std::string> shipped;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(KASDOR_SOURCE_DIR) / "assets" / "effects")) {
    shipped.insert(entry.path().filename().string());
  }
  // The comparison works both ways: a file that no wave spell uses fails as well as a spell whose
  // file is absent from the folder.
  EXPECT_EQ(shipped, used) << "every effect file belongs to a wave spell";
}

} // namespace
} // namespace kasdor
