/*
 * Walks the tiles between two positions with Bresenham's integer line algorithm and reports
 * whether a solid one lies on the way. The walk ends at the target tile, at the first solid tile,
 * or once it has left the grid's region for good.
 */
#include "shared/systems/line_of_sight_system.hpp"

#include <cstdint>
#include <cstdlib>

#include "shared/systems/movement_system.hpp"

namespace kasdor {

bool LineOfSightSystem::has_line_of_sight(Vector2 from_pos, Vector2 to_pos,
                                          const MorkaAStarGrid2D& grid) {
  const Vector2i a = MovementSystem::world_to_tile(from_pos);
  const Vector2i b = MovementSystem::world_to_tile(to_pos);
  if (a == b)
    return true;

  // Held in 64 bits so that differences between far-apart 32-bit coordinates cannot overflow.
  std::int64_t x0 = a.x, y0 = a.y;
  const std::int64_t x1 = b.x, y1 = b.y;
  const std::int64_t dx = std::llabs(x1 - x0);
  const std::int64_t dy = -std::llabs(y1 - y0);
  const std::int64_t sx = x0 < x1 ? 1 : -1;
  const std::int64_t sy = y0 < y1 ? 1 : -1;
  // dy is kept negative, so err weighs both axes in one number. From (0,0) to (3,1), dx is 3, dy
  // is -1 and err starts at 2; the walk visits (1,0), then (2,1), then the end.
  std::int64_t err = dx + dy;

  const Rect2i& r = grid.region();
  const std::int64_t rx0 = r.position.x, ry0 = r.position.y;
  const std::int64_t rx1 = rx0 + r.size.x - 1, ry1 = ry0 + r.size.y - 1;
  while (true) {
    if (x0 == x1 && y0 == y1)
      return true;
    if (!(x0 == a.x && y0 == a.y) && grid.is_point_solid(Vector2i{static_cast<std::int32_t>(x0),
                                                                  static_cast<std::int32_t>(y0)})) {
      return false;
    }
    // Past the region in the direction of travel nothing can block any more (tiles outside
    // it are never solid), so a far-away end costs nothing.
    const bool x_gone = (x0 > rx1 && (sx > 0 || dx == 0)) || (x0 < rx0 && (sx < 0 || dx == 0));
    const bool y_gone = (y0 > ry1 && (sy > 0 || dy == 0)) || (y0 < ry0 && (sy < 0 || dy == 0));
    if (x_gone || y_gone)
      return true;
    const std::int64_t e2 = 2 * err;
    // Both tests use the e2 taken before either step, so both may pass and move the walk
    // diagonally; the two tiles beside such a step are not tested.
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

} // namespace kasdor
