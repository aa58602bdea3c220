/*
 * Checks two choices a mob makes about its target: which neighbouring tile to stand on, and where
 * to aim at something that moves. The tile choice combines distance, solid tiles from the grid,
 * claims by other mobs and one tile to avoid. It answers with both a tile and a world position, or
 * with NO_TILE and no position.
 */
#include "shared/systems/target_system.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

// Turns tile numbers into world positions, so the cases can be written in tiles.
Vector2 c(int x, int y) { return MovementSystem::tile_to_world_center({x, y}); }

TEST(TargetSystemSurround, NearestFreeNeighbourInTheFixedOrder) {
  struct Case {
    const char* shows;
    Vector2 mob;
    OccupancyMap claimed;
    std::vector<Vector2i> solid;
    std::int64_t self_id;
    Vector2i avoid;
    Vector2i expected; // NO_TILE: none
  };
  const Vector2i none = TargetSystem::NO_TILE;
  // Seven of the eight neighbours are claimed by id 1, leaving only the north-west. The ring below
  // claims that one too.
  OccupancyMap all_but_nw;
  for (Vector2i t : {Vector2i{11, 10}, Vector2i{9, 10}, Vector2i{10, 11}, Vector2i{10, 9},
                     Vector2i{11, 11}, Vector2i{11, 9}, Vector2i{9, 11}}) {
    all_but_nw[t] = 1;
  }
  OccupancyMap ring = all_but_nw;
  ring[{9, 9}] = OCCUPANT_FLAG;
  // Distance to the mob decides, and equal distances go to the earlier offset. With east blocked,
  // (11, 11) and (11, 9) are equally near to a mob at (14, 10), and (11, 11) wins by order. A
  // claim under the mob's own id is free, but OCCUPANT_FLAG blocks even when self_id has the same
  // value.
  const Case cases[] = {
      {"mob to the east takes east", c(14, 10), {}, {}, -1, none, {11, 10}},
      {"mob to the north takes north", c(10, 5), {}, {}, -1, none, {10, 9}},
      {"solid east gives the diagonal nearest", c(14, 10), {}, {{11, 10}}, -1, none, {11, 11}},
      {"claimed east is skipped", c(14, 10), {{{11, 10}, 7}}, {}, -1, none, {11, 11}},
      {"own claim counts as free", c(14, 10), {{{11, 10}, 7}}, {}, 7, none, {11, 10}},
      {"a flag is never one's own",
       c(14, 10),
       {{{11, 10}, OCCUPANT_FLAG}},
       {},
       OCCUPANT_FLAG,
       none,
       {11, 11}},
      {"avoided tile is skipped", c(14, 10), {}, {}, -1, {11, 10}, {11, 11}},
      {"equal distance keeps the earlier offset", c(10, 10), {}, {}, -1, none, {11, 10}},
      {"only the north-west is left", c(14, 10), all_but_nw, {}, -1, none, {9, 9}},
      {"all eight taken", c(14, 10), ring, {}, -1, none, none},
      {"too far away to pick anything", c(10, 50), {}, {}, -1, none, none},
  };
  for (const Case& k : cases) {
    MorkaAStarGrid2D grid = MovementSystem::new_grid();
    for (Vector2i t : k.solid)
      grid.set_point_solid(t, true);
    const SurroundChoice s = TargetSystem::choose_surround_tile(k.mob, c(10, 10), 32, k.claimed,
                                                                &grid, k.self_id, k.avoid);
    EXPECT_EQ(s.tile, k.expected) << k.shows;
    // A position is present exactly when a tile was found, and it must lie within that tile.
    EXPECT_EQ(s.position.has_value(), k.expected != none) << k.shows;
    if (s.position) {
      EXPECT_EQ(MovementSystem::world_to_tile(*s.position), s.tile) << k.shows;
    }
  }
}

TEST(TargetSystemSurround, TilesOutsideTheGridAndBadSizesGiveNothing) {
  MorkaAStarGrid2D grid = MovementSystem::new_grid();
  // The region holds the single tile (0, 0), so all eight neighbours of the target fall outside
  // it.
  MovementSystem::configure_region(Rect2i{{0, 0}, {1, 1}}, &grid);
  EXPECT_FALSE(TargetSystem::choose_surround_tile(c(0, 0), c(0, 0), 32, {}, &grid).position);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double t : {0.0, -32.0, nan}) {
    EXPECT_FALSE(TargetSystem::choose_surround_tile(c(0, 0), c(5, 5), t, {}, &grid).position);
  }
}

TEST(TargetSystemLead, LeadPointFollowsTheVelocity) {
  // A target this slow counts as standing still, and its position comes back exactly, without a
  // lead.
  EXPECT_EQ(TargetSystem::predict_intercept_position({0, 0}, {100, 40}, {0.5f, 0}, 20, 1),
            (Vector2{100, 40}));
  const Vector2 ahead = TargetSystem::predict_intercept_position({0, 0}, {100, 40}, {50, 0}, 20, 1);
  EXPECT_GT(ahead.x, 100);
  EXPECT_EQ(ahead.y, 40);
  // The lead time is capped at 0.6 s and floored at 0.1 s.
  EXPECT_FLOAT_EQ(TargetSystem::predict_intercept_position({0, 0}, {1000, 0}, {10, 0}, 20, 1).x,
                  1006);
  // The floor applies to a very short flight: 1 + 10 * 0.1 = 2. The capped case above gives 1000 +
  // 10 * 0.6 = 1006.
  EXPECT_FLOAT_EQ(TargetSystem::predict_intercept_position({0, 0}, {1, 0}, {10, 0}, 1e6, 1).x, 2);
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite velocity gives no usable lead, so the target's own position is returned.
  EXPECT_EQ(TargetSystem::predict_intercept_position({0, 0}, {5, 5}, {inf, 0}, 20, 1),
            (Vector2{5, 5}));
}

} // namespace
} // namespace kasdor
