/*
 * Checks which solid tiles block the view between two world positions. Each case puts its walls on
 * a new grid, so none carry over to the next.
 */
#include "shared/systems/line_of_sight_system.hpp"

#include <gtest/gtest.h>

#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

// The check takes world positions, so tile coordinates are turned into the centre of their tile
// first.
Vector2 c(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

struct SightCase {
  const char* shows;
  std::vector<Vector2i> solid;
  Vector2i from;
  Vector2i to;
  bool sees;
};

TEST(LineOfSightSystem, Cases) {
  // The two end tiles never block, even when solid. The walk is not symmetric: with a wall at
  // (1,1), (0,0) does not see (2,1), but (2,1) sees (0,0), so swapping the arguments can change
  // the answer.
  const SightCase cases[] = {
      {"empty grid", {}, {0, 0}, {5, 0}, true},
      {"wall between", {{2, 0}}, {0, 0}, {5, 0}, false},
      {"solid end tile never blocks", {{5, 0}}, {0, 0}, {5, 0}, true},
      {"solid start tile never blocks", {{0, 0}}, {0, 0}, {5, 0}, true},
      {"same tile", {{0, 0}}, {0, 0}, {0, 0}, true},
      {"neighbours", {{0, 0}, {1, 1}}, {0, 0}, {1, 1}, true},
      {"diagonal passes between touching corners", {{1, 0}, {0, 1}}, {0, 0}, {2, 2}, true},
      {"walk from (0,0) to (2,1) visits (1,1)", {{1, 1}}, {0, 0}, {2, 1}, false},
      {"walk from (2,1) to (0,0) visits (1,0)", {{1, 1}}, {2, 1}, {0, 0}, true},
      {"far end outside the region", {{3, 4}}, {0, 0}, {400000, 400000}, true},
      {"wall before a far end", {{3, 3}}, {0, 0}, {4000000, 4000000}, false},
  };
  for (const SightCase& sc : cases) {
    MorkaAStarGrid2D grid = MovementSystem::new_grid();
    for (Vector2i t : sc.solid)
      grid.set_point_solid(t, true);
    EXPECT_EQ(
        LineOfSightSystem::has_line_of_sight(c(sc.from.x, sc.from.y), c(sc.to.x, sc.to.y), grid),
        sc.sees)
        << sc.shows;
  }
}

} // namespace
} // namespace kasdor
