#pragma once

#include <cstdint>
#include <optional>

#include "platform/variant.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"

namespace kasdor {

// The chosen neighbour point of a target, or none.
struct SurroundChoice {
  std::optional<Vector2> position; // the target's position plus an offset, not snapped
  Vector2i tile{-99999, -99999};
};

// Targeting rules shared by server and client.
class TargetSystem {
public:
  static constexpr Vector2i NO_TILE{-99999, -99999};

  // The nearest free neighbour of the target among the eight offsets, tried in the order east,
  // west, south, north, south-east, north-west, north-east, south-west (the earlier on ties).
  // A tile is taken only when in bounds, not solid, not avoid_tile and not claimed by another
  // (an entry holding self_id counts as free). Without a grid the active grid is used.
  static SurroundChoice choose_surround_tile(Vector2 mob_position, Vector2 target_position,
                                             double tile_size, const OccupancyMap& claimed_tiles,
                                             const MorkaAStarGrid2D* grid = nullptr,
                                             std::int64_t self_id = -1,
                                             Vector2i avoid_tile = NO_TILE);
  // Where to aim at a moving player: ahead along its velocity by the time the monster needs to
  // get there, 0.1 to 0.6 s; the player's own position when it barely moves.
  static Vector2 predict_intercept_position(Vector2 mob_position, Vector2 player_position,
                                            Vector2 player_velocity, double speed,
                                            double prediction_strength);
  // Chebyshev distance exactly 1.
  static bool is_tile_adjacent(Vector2i a, Vector2i b);
};

} // namespace kasdor
