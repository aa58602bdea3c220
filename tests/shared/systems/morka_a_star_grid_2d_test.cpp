// The search's fast path (pocket test, kept buffers) answers exactly what the plain A* answers.
#include "shared/systems/morka_a_star_grid_2d.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

// World position of the centre of tile (x, y), the form in which find_path takes its ends.
Vector2 c(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

// Runs the search once with the fast path and once without; restores the switch.
template <typename Search> void expect_same_answer(Search search, const std::string& what) {
  // The switch is static and not tied to one grid, so it is set before each run and put back on
  // before the comparison; later searches in this program would otherwise run the plain way.
  MorkaAStarGrid2D::set_fast_path(true);
  const auto fast = search();
  MorkaAStarGrid2D::set_fast_path(false);
  const auto slow = search();
  MorkaAStarGrid2D::set_fast_path(true);
  EXPECT_EQ(fast, slow) << what;
}

// An open 40 x 40 region with a ring of creatures around (30, 30) and another around (5, 30).
OccupancyMap ring(Vector2i centre, std::int64_t first_id) {
  OccupancyMap m;
  std::int64_t id = first_id;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // The centre stays free, so a path that starts or ends there fails because of its eight
      // neighbours and not because the tile itself is taken.
      if (dx != 0 || dy != 0)
        m[{centre.x + dx, centre.y + dy}] = id++;
    }
  }
  return m;
}

TEST(SearchFastPath, EverySearchCaseGivesTheSameAnswer) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  MovementSystem::configure_region({{0, 0}, {40, 40}}, &grid);
  for (int y = 0; y < 40; ++y)
    MovementSystem::set_solid({20, y}, &grid); // a wall with one gap
  // The wall fills the whole column, so this gap is the only way between the two halves. That
  // leaves 39 flags, and the rock at (3, 3) makes 40, the count checked at the end.
  MovementSystem::set_walkable({20, 35}, &grid);
  MovementSystem::set_solid({3, 3}, &grid);
  OccupancyMap crowd = ring({30, 30}, 100);
  for (const auto& [tile, id] : ring({5, 30}, 200))
    crowd[tile] = id;
  crowd[{10, 10}] = 300;

  struct Case {
    const char* what;
    Vector2 from;
    Vector2 to;
    bool reachable;
  } cases[] = {
      {"open path through the gap", c(2, 2), c(35, 5), true},
      {"goal walled in by creatures", c(2, 2), c(30, 30), false},
      {"start walled in by creatures", c(5, 30), c(2, 2), false},
      {"goal solid (the search may end on it)", c(2, 2), c(3, 3), true},
      {"goal occupied", c(2, 2), c(10, 10), true},
      {"start equals goal", c(7, 7), c(7, 7), true},
      {"start outside the region", c(-3, 2), c(7, 7), false},
      {"goal outside the region", c(2, 2), c(41, 7), false},
      {"goal behind the wall, gap blocked", c(2, 2), c(35, 5), false},
  };
  for (const Case& k : cases) {
    // A fresh copy for each case keeps the blocker added below out of the others. The last case
    // has the same ends as the first; only the creature in the gap turns its answer into no path.
    OccupancyMap blockers = crowd;
    // The case is picked out by its text, so this string and the one in the table must change
    // together.
    if (std::string(k.what) == "goal behind the wall, gap blocked")
      blockers[{20, 35}] = 400;
    expect_same_answer([&] { return MovementSystem::find_path(k.from, k.to, &grid, blockers); },
                       k.what);
    // Both runs above could agree on a wrong answer, so reachability is checked separately, with
    // the fast path on again.
    EXPECT_EQ(!MovementSystem::find_path(k.from, k.to, &grid, blockers).empty(), k.reachable)
        << k.what;
  }
  EXPECT_EQ(grid.solid_count(), 40u) << "every overlay was taken back";
}

TEST(SearchFastPath, DirectSearchesFromASolidStartOrToASolidGoal) {
  // A pocket of two tiles, (5, 5) and (6, 5), closed by walls; the start is a wall tile of it.
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  for (int y = 3; y <= 7; ++y) {
    for (int x = 3; x <= 8; ++x)
      grid.set_point_solid({x, y}, true);
  }
  grid.set_point_solid({5, 5}, false);
  grid.set_point_solid({6, 5}, false);
  expect_same_answer([&] { return grid.search({4, 5}, {6, 5}); }, "out of a solid start");
  // Three points: (4, 5), (5, 5) and (6, 5). The solid start is part of the path.
  EXPECT_EQ(grid.search({4, 5}, {6, 5}).size(), 3u);
  expect_same_answer([&] { return grid.search({5, 5}, {7, 5}); }, "into a solid goal");
  // A direct search does not enter a solid goal, whereas find_path does reach the solid tile (3,
  // 3) in the test above.
  EXPECT_TRUE(grid.search({5, 5}, {7, 5}).empty());
  expect_same_answer([&] { return grid.search({5, 5}, {0, 0}); }, "out of the pocket");
  EXPECT_TRUE(grid.search({5, 5}, {0, 0}).empty());
}

TEST(SearchFastPath, ScatteredWallsAndCrowdsGiveTheSamePathsAsThePlainSearch) {
  // Many small floors of random rock and creatures (a fixed generator), every pair of ends.
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    // Unsigned arithmetic wraps modulo 2^32 by definition. The shift drops the low bits, which
    // repeat after short periods in a generator of this kind.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int floor = 0; floor < 40; ++floor) {
    MorkaAStarGrid2D grid = MovementSystem::new_grid();
    MovementSystem::configure_region({{0, 0}, {24, 24}}, &grid);
    const std::uint32_t density = 15 + floor; // from open fields to mazes of closed pockets
    OccupancyMap crowd;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const std::uint32_t roll = next(100);
        // Integer halves: at density 15, rolls 0..6 are rock and 7..14 creatures; at the last
        // floor's 54, 0..26 and 27..53.
        if (roll < density / 2)
          grid.set_point_solid({x, y}, true);
        else if (roll < density)
          crowd[{x, y}] = static_cast<std::int64_t>(next(5));
      }
    }
    for (int n = 0; n < 30; ++n) {
      // next(26) - 1 gives -1..24 while the region holds 0..23, so ends can fall outside on either
      // side.
      const Vector2 from = c(static_cast<int>(next(26)) - 1, static_cast<int>(next(26)) - 1);
      const Vector2 to = c(static_cast<int>(next(26)) - 1, static_cast<int>(next(26)) - 1);
      // Creature ids and self both come from 0..4, so some creatures carry the ignored id and must
      // not block.
      const std::int64_t self = static_cast<std::int64_t>(next(5));
      expect_same_answer([&] { return MovementSystem::find_path(from, to, &grid, crowd, self); },
                         "floor " + std::to_string(floor) + " search " + std::to_string(n));
      expect_same_answer([&] { return MovementSystem::find_path(from, to, &grid); },
                         "walls only, floor " + std::to_string(floor));
    }
  }
}

} // namespace
} // namespace kasdor
