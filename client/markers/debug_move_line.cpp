/*
 * Turns world positions into a line in the node's own frame, starting at its origin, with a dot on
 * each point.
 */
#include "client/markers/debug_move_line.hpp"

#include "engine/painter.hpp"

namespace kasdor {

DebugMoveLine::DebugMoveLine() : Visual("DebugMoveLine") {
  set_z_index(1);
  hide();
}

std::span<const Vector2> DebugMoveLine::current_path() const {
  // A set source wins even when its path is empty.
  if (_source)
    return _source();
  if (path_points)
    return {path_points->data(), path_points->size()};
  return {};
}

void DebugMoveLine::draw(Painter& p) {
  std::span<const Vector2> path = current_path();
  if (path.empty())
    return;
  Transform2 to_local = space_transform();
  std::vector<Vector2> line{{0, 0}};
  for (Vector2 world : path)
    line.push_back(to_local.inverse(world));
  p.polyline(line, COR, ESPESSURA);
  // Skips index 0, the origin, which is no path point.
  for (std::size_t i = 1; i < line.size(); ++i)
    p.circle(line[i], DOT_RADIUS, COR);
}

} // namespace kasdor
