/*
 * Works out where a monster should head: a free tile beside its target, or a point ahead of a
 * moving player, plus a test for touching tiles. The functions keep no state of their own, but the
 * tile choice reads the movement system's active grid when the caller passes none.
 */
#include "shared/systems/target_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shared/systems/movement_system.hpp"

namespace kasdor {

SurroundChoice TargetSystem::choose_surround_tile(Vector2 mob_position, Vector2 target_position,
                                                  double tile_size,
                                                  const OccupancyMap& claimed_tiles,
                                                  const MorkaAStarGrid2D* grid,
                                                  std::int64_t self_id, Vector2i avoid_tile) {
  SurroundChoice choice;
  // The negated comparison also turns away NaN, which a plain "<= 0.0" would let through.
  if (!(tile_size > 0.0) || !std::isfinite(tile_size))
    return choice;
  const MorkaAStarGrid2D& g = grid != nullptr ? *grid : MovementSystem::instance().active_grid;
  const double t = tile_size;
  const double offsets[8][2] = {{t, 0}, {-t, 0},  {0, t},  {0, -t},
                                {t, t}, {-t, -t}, {t, -t}, {-t, t}};
  // Distances are compared squared, so this start value also limits the reach: a candidate 1000 or
  // more units from the monster is not chosen, and the choice can stay empty.
  double best = 999999.0;
  for (const auto& o : offsets) {
    const double px = static_cast<double>(target_position.x) + o[0];
    const double py = static_cast<double>(target_position.y) + o[1];
    // Floor, not truncation, keeps negative coordinates in the right tile: with tiles of 32, x =
    // -10 lies in tile -1, not 0.
    const double fx = std::floor(px / t), fy = std::floor(py / t);
    // A point this far out is in no region; the cast below must stay defined.
    if (!(std::abs(fx) < 1e9) || !(std::abs(fy) < 1e9))
      continue;
    const Vector2i tile{static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy)};
    if (!g.is_in_bounds(tile) || g.is_point_solid(tile) || tile == avoid_tile)
      continue;
    if (auto it = claimed_tiles.find(tile);
        it != claimed_tiles.end() && !(it->second != OCCUPANT_FLAG && it->second == self_id)) {
      continue;
    }
    const double dx = px - mob_position.x, dy = py - mob_position.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = d2;
      choice.position = Vector2{static_cast<float>(px), static_cast<float>(py)};
      choice.tile = tile;
    }
  }
  return choice;
}

Vector2 TargetSystem::predict_intercept_position(Vector2 mob_position, Vector2 player_position,
                                                 Vector2 player_velocity, double speed,
                                                 double prediction_strength) {
  const double vx = player_velocity.x, vy = player_velocity.y;
  // Below a speed of 1 there is no useful direction to lead in. The negated form catches NaN, the
  // finite checks catch infinity.
  if (!(vx * vx + vy * vy >= 1.0) || !std::isfinite(vx) || !std::isfinite(vy)) {
    return player_position;
  }
  const double dx = static_cast<double>(player_position.x) - mob_position.x;
  const double dy = static_cast<double>(player_position.y) - mob_position.y;
  double pace = speed * prediction_strength;
  if (!(pace >= 1.0))
    pace = 1.0; // also for NaN
  double lead = std::sqrt(dx * dx + dy * dy) / pace;
  // From 100 units away at pace 200 the lead is 0.5 s, so a player moving at 80 is aimed at 40
  // units ahead. From 300 units away, 1.5 s is cut to 0.6.
  lead = std::isnan(lead) ? 0.1 : std::clamp(lead, 0.1, 0.6);
  return Vector2{static_cast<float>(player_position.x + vx * lead),
                 static_cast<float>(player_position.y + vy * lead)};
}

bool TargetSystem::is_tile_adjacent(Vector2i a, Vector2i b) {
  // Widened before subtracting, since the difference of two far-apart 32-bit coordinates may not
  // fit in 32 bits.
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(a.x) - b.x);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(a.y) - b.y);
  return std::max(dx, dy) == 1;
}

} // namespace kasdor
