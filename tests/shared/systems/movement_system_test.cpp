/*
 * Pins the movement rules of the tile grid: conversion between world and tile positions, step
 * times, solid flags, path search and the building of a grid from tile layers. Grid tests make
 * their own grid with new_grid and hand it to the static MovementSystem calls; one leaves it out
 * to reach the shared active grid and resets that afterwards. Flags are set first, find_path then
 * lays creatures over them for a single search, and the path tests look at the route as well as at
 * the flags left behind. Layer tests set the region before they mark solid cells, because setting
 * a region wipes the flags.
 */
#include "shared/systems/movement_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/log.hpp"
#include "shared/data/tile_layer.hpp"
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {
namespace {

Vector2 c(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

// Compares by tile and not by position, so a point anywhere inside the tile counts as a visit. An
// empty path visits nothing.
bool path_visits(const std::vector<Vector2>& path, Vector2i tile) {
  for (const Vector2& p : path) {
    if (MovementSystem::world_to_tile(p) == tile)
      return true;
  }
  return false;
}

// Every step of a path is to a neighbour and no diagonal cuts a solid corner.
void expect_legal_steps(const std::vector<Vector2>& path, const MorkaAStarGrid2D& grid) {
  // Starting at 1 lets empty and one-point paths pass without a check. The grid is read after the
  // search, so only its lasting flags count here; creatures given to find_path are gone by then.
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Vector2i a = MovementSystem::world_to_tile(path[i - 1]);
    const Vector2i b = MovementSystem::world_to_tile(path[i]);
    // ASSERT leaves only this helper, not the calling test, and needs a function that returns
    // void.
    ASSERT_LE(std::abs(a.x - b.x), 1);
    ASSERT_LE(std::abs(a.y - b.y), 1);
    // Both coordinates changed, so the step is diagonal. From (0, 0) to (1, 1) the two tiles
    // beside it are (1, 0) and (0, 1), and both must be walkable.
    if (a.x != b.x && a.y != b.y) {
      EXPECT_TRUE(grid.is_walkable({b.x, a.y}) && grid.is_walkable({a.x, b.y}))
          << "corner cut at step " << i;
    }
  }
}

TEST(MovementSystemConversions, TilesCentresAndRanges) {
  // Tiles are 32 units wide and the division rounds down, not towards zero: -0.5 lies in tile -1,
  // and -32.0 is still tile -1 while -32.01 is already -2.
  EXPECT_EQ(MovementSystem::world_to_tile({-0.5f, 31.9f}), (Vector2i{-1, 0}));
  EXPECT_EQ(MovementSystem::world_to_tile({-32.0f, -32.01f}), (Vector2i{-1, -2}));
  // 351.52 / 32 is 10.98, so tile 10, whose centre is 10 * 32 + 16 = 336. The result is the centre
  // of the tile that holds the point, not the nearest border.
  EXPECT_EQ(MovementSystem::snap_to_tile_center({351.52f, 224.11f}), (Vector2{336, 240}));
  EXPECT_EQ(MovementSystem::snap_to_tile_center({500, 500}), (Vector2{496, 496}));
  EXPECT_EQ(c(-18, 2), (Vector2{-560, 80}));
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      // A diagonal neighbour counts as distance 1, so range 1 covers the full 3 x 3 square.
      EXPECT_TRUE(MovementSystem::is_within_tile_range(c(5, 5), c(5 + dx, 5 + dy), 1));
    }
  }
  EXPECT_FALSE(MovementSystem::is_within_tile_range(c(5, 5), c(7, 5), 1));
  EXPECT_FALSE(MovementSystem::is_within_tile_range(c(5, 5), c(7, 6), 1));
}

TEST(MovementSystemConversions, AbsurdPositionsGiveFarTilesNotUndefinedOnes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  // Converting NaN, or a float too large for the integer type, is undefined in C++. The conversion
  // has to handle these inputs first and give a tile outside the grid, which find_path then
  // answers with an empty path.
  for (Vector2 p : {Vector2{nan, 0}, Vector2{inf, -inf}, Vector2{3e38f, -3e38f}}) {
    EXPECT_FALSE(grid.is_in_bounds(MovementSystem::world_to_tile(p)));
    EXPECT_TRUE(MovementSystem::find_path(p, c(0, 0), &grid).empty());
  }
}

TEST(MovementSystemConversions, StepDurationIsAlwaysFiniteAndPositive) {
  // Distance over speed: 32 / 20 = 1.6 for a straight step, and 45.25 / 20 = 2.26 for a diagonal
  // one.
  EXPECT_DOUBLE_EQ(MovementSystem::get_step_duration(c(0, 0), c(1, 0), 20), 1.6);
  EXPECT_NEAR(MovementSystem::get_step_duration(c(0, 0), c(1, 1), 20), 2.2627, 1e-3);
  // Zero, negative and NaN speeds give the result of speed 1, 32 / 1, so a caller's timer receives
  // neither infinity nor a negative time.
  EXPECT_DOUBLE_EQ(MovementSystem::get_step_duration(c(0, 0), c(1, 0), 0), 32.0);
  EXPECT_DOUBLE_EQ(MovementSystem::get_step_duration(c(0, 0), c(1, 0), -5), 32.0);
  EXPECT_DOUBLE_EQ(
      MovementSystem::get_step_duration(c(0, 0), c(1, 0), std::numeric_limits<double>::quiet_NaN()),
      32.0);
}

TEST(MovementSystemGrid, DefaultRegionBoundsAndFlags) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  EXPECT_EQ(grid.region(), (Rect2i{{-50, -50}, {100, 100}}));
  // The region is a position and a size, so tiles run from -50 to 49 and 50 is the first one
  // outside.
  EXPECT_TRUE(MovementSystem::is_tile_in_bounds({-50, 49}, &grid));
  EXPECT_FALSE(MovementSystem::is_tile_in_bounds({50, 0}, &grid));
  MovementSystem::set_solid({60, 0}, &grid); // out of bounds: ignored
  EXPECT_FALSE(MovementSystem::is_tile_solid({60, 0}, &grid));
  // Out of bounds a tile is neither solid nor walkable, so one answer cannot be had by negating
  // the other.
  EXPECT_FALSE(MovementSystem::is_tile_walkable({60, 0}, &grid));

  // Reserving a step marks the destination solid and frees the origin.
  MovementSystem::reservar_passo({0, 0}, {1, 0}, &grid);
  EXPECT_TRUE(MovementSystem::is_tile_solid({1, 0}, &grid));
  EXPECT_TRUE(MovementSystem::is_tile_walkable({0, 0}, &grid));
  // With the same tile at both ends the freeing wins; otherwise a creature that stays put would
  // leave its own tile solid.
  MovementSystem::reservar_passo({1, 0}, {1, 0}, &grid);
  EXPECT_TRUE(MovementSystem::is_tile_walkable({1, 0}, &grid));

  MovementSystem::set_solid({3, 3}, &grid);
  MovementSystem::configure_region(Rect2i{{0, 0}, {10, 10}}, &grid);
  // (3, 3) lies inside the new region too, so it is free because the flags were cleared and not
  // because it fell outside.
  EXPECT_FALSE(MovementSystem::is_tile_solid({3, 3}, &grid));
}

TEST(MovementSystemGrid, OperationsWithoutAGridUseTheActiveGrid) {
  // A single row of four tiles: with (2, 0) solid there is no way round it.
  MovementSystem::configure_region(Rect2i{{0, 0}, {4, 1}});
  MovementSystem::set_solid({2, 0});
  EXPECT_TRUE(MovementSystem::instance().active_grid.is_point_solid({2, 0}));
  EXPECT_TRUE(MovementSystem::find_path(c(0, 0), c(3, 0)).empty());
  // The active grid outlives this test, so the default one is put back. The checks above are
  // EXPECT and not ASSERT, which lets this line run even when one of them fails.
  MovementSystem::instance().active_grid = MovementSystem::new_grid();
}

struct PathCase {
  const char* shows;
  Vector2i from;
  Vector2i to;
  OccupancyMap blocked;
  // -1 stands for no ignored creature in the cases below.
  std::int64_t ignore_id;
  // The count includes the start tile, so (0, 0) to (4, 0) is 5 points. SIZE_MAX asks for some
  // path of unspecified length.
  std::size_t expected_points; // 0: no path
  std::vector<Vector2i> must_avoid;
};

class FindPathOnDefaultGrid : public ::testing::TestWithParam<PathCase> {};

TEST_P(FindPathOnDefaultGrid, Case) {
  const PathCase& pc = GetParam();
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  const auto path = MovementSystem::find_path(c(pc.from.x, pc.from.y), c(pc.to.x, pc.to.y), &grid,
                                              pc.blocked, pc.ignore_id);
  if (pc.expected_points == 0) {
    EXPECT_TRUE(path.empty());
  } else {
    ASSERT_FALSE(path.empty());
    if (pc.expected_points != SIZE_MAX) {
      EXPECT_EQ(path.size(), pc.expected_points);
    }
    EXPECT_EQ(path.front(), c(pc.from.x, pc.from.y));
    EXPECT_EQ(path.back(), c(pc.to.x, pc.to.y));
  }
  for (Vector2i t : pc.must_avoid)
    EXPECT_FALSE(path_visits(path, t));
  // With no path expected, this check and the one above have nothing to look at; the flag count
  // below still applies.
  expect_legal_steps(path, grid);
  EXPECT_EQ(grid.solid_count(), 0u) << "a search left a blocker behind";
}

// The eight neighbours of (10, 10), which itself stays free.
const OccupancyMap RING = {{{9, 9}, 1},   {{10, 9}, 2}, {{11, 9}, 3},  {{9, 10}, 4},
                           {{11, 10}, 5}, {{9, 11}, 6}, {{10, 11}, 7}, {{11, 11}, 8}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FindPathOnDefaultGrid,
    ::testing::Values(
        PathCase{"straight line", {0, 0}, {4, 0}, {}, -1, 5, {}},
        PathCase{"same tile", {3, 3}, {3, 3}, {}, -1, 1, {}},
        PathCase{"detour round blockers",
                 {0, 0},
                 {0, 3},
                 {{{0, 1}, 101}, {{0, 2}, 102}},
                 -1,
                 SIZE_MAX,
                 {{0, 1}, {0, 2}}},
        PathCase{"ignored id does not block", {0, 0}, {4, 0}, {{{2, 0}, 7}}, 7, 5, {}},
        PathCase{
            "end tiles are never blocked", {0, 0}, {3, 0}, {{{0, 0}, 55}, {{3, 0}, 66}}, -1, 4, {}},
        PathCase{"a flag blocks like an id",
                 {0, 0},
                 {4, 0},
                 {{{2, 0}, OCCUPANT_FLAG}},
                 -1,
                 SIZE_MAX,
                 {{2, 0}}},
        PathCase{"a flag is never the ignored id",
                 {0, 0},
                 {4, 0},
                 {{{2, 0}, OCCUPANT_FLAG}},
                 OCCUPANT_FLAG,
                 SIZE_MAX,
                 {{2, 0}}},
        PathCase{"goal ringed by blockers", {0, 10}, {10, 10}, RING, -1, 0, {}},
        PathCase{"destination out of bounds", {0, 0}, {50, 0}, {}, -1, 0, {}},
        PathCase{"origin out of bounds", {-51, 0}, {0, 0}, {}, -1, 0, {}},
        PathCase{"blocker out of bounds is ignored", {0, 0}, {2, 0}, {{{70, 70}, 1}}, -1, 3, {}}),
    [](const auto& info) {
      std::string name = info.param.shows;
      for (char& ch : name) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique, so two texts that differ only in punctuation would clash. The cast is needed
        // because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      }
      return name;
    });

TEST(MovementSystemPath, DiagonalNeverCutsACorner) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  MovementSystem::set_solid({1, 0}, &grid);
  MovementSystem::set_solid({0, 1}, &grid);
  const auto path = MovementSystem::find_path(c(0, 0), c(1, 1), &grid);
  ASSERT_GT(path.size(), 2u) << "the direct diagonal passes two touching walls";
  expect_legal_steps(path, grid);

  MovementSystem::set_walkable({0, 1}, &grid);
  const auto around = MovementSystem::find_path(c(0, 0), c(1, 1), &grid);
  // Only (1, 0) is solid now, and the path must go (0, 0), (0, 1), (1, 1).
  ASSERT_EQ(around.size(), 3u) << "one solid corner is enough to forbid the diagonal";
  EXPECT_EQ(around[1], c(0, 1));
}

TEST(MovementSystemPath, SearchRestoresExactlyTheFlagsItTouched) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  MovementSystem::set_solid({2, 1}, &grid);
  MovementSystem::set_solid({4, 0}, &grid); // a solid destination may still be reached
  // One creature stands on a free tile and one on a tile that is already solid. Clearing every
  // blocker after the search would wrongly open (2, 1), so only the flags the search itself set
  // may be taken back.
  const OccupancyMap blocked{{{2, 0}, 1}, {{2, 1}, 2}};
  const auto path = MovementSystem::find_path(c(0, 0), c(4, 0), &grid, blocked);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), c(4, 0));
  EXPECT_FALSE(grid.is_point_solid({2, 0}));
  EXPECT_TRUE(grid.is_point_solid({2, 1}));
  EXPECT_TRUE(grid.is_point_solid({4, 0}));
  // The search leaves its two end tiles readable on the grid.
  EXPECT_EQ(grid.start_tile, (Vector2i{0, 0}));
  EXPECT_EQ(grid.goal_tile, (Vector2i{4, 0}));
}

TEST(MovementSystemPath, OneTileCorridorBlockedByACreatureHasNoPath) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  for (int x = -1; x <= 5; ++x) {
    MovementSystem::set_solid({x, -1}, &grid);
    MovementSystem::set_solid({x, 1}, &grid);
  }
  MovementSystem::set_solid({-1, 0}, &grid);
  MovementSystem::set_solid({5, 0}, &grid);
  // The corridor is closed at both ends and along both sides, so only the creature at (2, 0)
  // decides between no path and the five tiles found without it.
  EXPECT_TRUE(MovementSystem::find_path(c(0, 0), c(4, 0), &grid, {{{2, 0}, 9}}).empty());
  EXPECT_EQ(MovementSystem::find_path(c(0, 0), c(4, 0), &grid).size(), 5u);
}

TEST(MovementSystemPath, PrefersTheStraightLineAmongEqualCosts) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  // From (0,0) to (4,2) every shortest path has 2 diagonals and 2 straight steps; the estimate
  // keeps the chosen one within a tile of the straight line.
  const auto path = MovementSystem::find_path(c(0, 0), c(4, 2), &grid);
  ASSERT_EQ(path.size(), 5u);
  for (const Vector2& p : path) {
    const Vector2i t = MovementSystem::world_to_tile(p);
    // The line is y = x / 2, so 2y - x is 0 on it. (2, 1) gives 0 and (1, 0) gives -1, but taking
    // both diagonals first reaches (2, 2), which gives 2 and fails.
    EXPECT_LE(std::abs(2 * t.y - t.x), 1) << t.x << "," << t.y;
  }
}

TileLayer layer_with(std::string name, std::vector<Vector2i> cells, Vector2i cell_size = {32, 32}) {
  TileLayer l;
  l.name = std::move(name);
  l.cell_size = cell_size;
  for (Vector2i cell : cells)
    l.cells.push_back({cell, 1});
  return l;
}

TEST(MovementSystemLayers, RegionIsTheMergedUsedAreaGrownByTenTiles) {
  const TileLayer walls = layer_with("ParedesLayer", {{-3, -2}, {4, 5}});
  const TileLayer ground = layer_with("ChaoLayer", {{10, 0}});
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  MovementSystem::set_solid({0, 0}, &grid);
  const TileLayer* layers[] = {&walls, &ground};
  const Rect2i region = MovementSystem::build_region_from_tilemaps(layers, &grid);
  // The used cells span (-3, -2) to (10, 5), which is 14 x 8 tiles. Ten more on each side move the
  // corner to (-13, -12) and make the size 34 x 28.
  EXPECT_EQ(region, (Rect2i{{-13, -12}, {34, 28}}));
  EXPECT_EQ(grid.region(), region);
  EXPECT_EQ(grid.solid_count(), 0u);

  // 16-unit cells: cell (3, 3) has its centre at (56, 56), in tile (1, 1).
  const TileLayer fine = layer_with("Objetos", {{3, 3}, {2, 2}, {2, 3}}, {16, 16});
  // Cells (2, 2) and (2, 3) have their centres in tile (1, 1) as well, so three cells mark one
  // tile and the result counts tiles, not cells.
  EXPECT_EQ(MovementSystem::register_solid_tiles_from_tilemap(fine, &grid), 1);
  EXPECT_TRUE(grid.is_point_solid({1, 1}));
  EXPECT_EQ(MovementSystem::register_solid_tiles_from_tilemap(walls, &grid), 2);
  EXPECT_EQ(MovementSystem::get_protection_cells_from_tilemap(fine), (TileCoordSet{{1, 1}}));
}

TEST(MovementSystemLayers, SharedMarkedSetCountsEachTileOnce) {
  const TileLayer walls = layer_with("ParedesLayer", {{0, 0}, {1, 0}, {2, 0}});
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  TileCoordSet marked;
  const std::vector<Vector2i> first{{0, 0}, {1, 0}};
  const std::vector<Vector2i> second{{1, 0}, {2, 0}, {90, 90}};
  EXPECT_EQ(MovementSystem::register_solid_cells(walls, first, &grid, marked), 2);
  // The result is the size of the shared set so far, not what this call added: (1, 0) was already
  // in it and (90, 90) is out of bounds, so only (2, 0) is new.
  EXPECT_EQ(MovementSystem::register_solid_cells(walls, second, &grid, marked), 3);
  EXPECT_EQ(grid.solid_count(), 3u);
}

TEST(MovementSystemLayers, StrayCellFarAwayCutsTheRegionWithAWarning) {
  const TileLayer walls = layer_with("ParedesLayer", {{0, 0}, {5000, 3}});
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  ScopedLogCapture log;
  const TileLayer* layers[] = {&walls};
  const Rect2i region = MovementSystem::build_region_from_tilemaps(layers, &grid);
  // The full width would be 5001 + 20 = 5021. The cut keeps the top left corner, so x runs from
  // -10 to 1989 and the stray cell at 5000 drops out.
  EXPECT_EQ(region, (Rect2i{{-10, -10}, {2000, 24}}));
  EXPECT_TRUE(log.contains("região de pathfinding calculada (5021x24 tiles) excede o teto de "
                           "segurança (2000x2000)"));
  MovementSystem::register_solid_tiles_from_tilemap(walls, &grid);
  EXPECT_FALSE(grid.is_walkable({5000, 3}));
  EXPECT_FALSE(grid.is_point_solid({5000, 3}));
}

TEST(MovementSystemLayers, TriggerRectanglesFreeExactlyTheTilesInside) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 6; ++y)
      MovementSystem::set_solid({x, y}, &grid);
  }
  TilemapGridMap scene;
  // Edges on tile borders: x 32..96, y 32..64 covers tiles (1..2, 1).
  scene.triggers.push_back({"stairs",
                            "entrada_subsolo",
                            {64, 48},
                            {{{0, 0}, {64, 32}}},
                            std::string("overworld_to_subsolo_1")});
  // A trigger without a transition id frees nothing.
  scene.triggers.push_back({"plain", "", {160, 160}, {{{0, 0}, {32, 32}}}, std::nullopt});
  MovementSystem::unblock_map_transition_triggers(scene, &grid);
  EXPECT_TRUE(grid.is_walkable({1, 1}));
  EXPECT_TRUE(grid.is_walkable({2, 1}));
  // The tiles that touch the rectangle's edges must stay solid, since an edge at 96 does not reach
  // into tile 3. (5, 5) lies under the trigger without an id.
  for (Vector2i ring :
       {Vector2i{0, 1}, Vector2i{3, 1}, Vector2i{1, 0}, Vector2i{1, 2}, Vector2i{5, 5}}) {
    EXPECT_TRUE(grid.is_point_solid(ring)) << ring.x << "," << ring.y;
  }
  // 36 tiles were set and 2 freed.
  EXPECT_EQ(grid.solid_count(), 34u);
}

} // namespace
} // namespace kasdor
