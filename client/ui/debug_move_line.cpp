/*
 * Draws the shared path as a line with a dot at each point, starting hidden.
 */
#include "client/ui/debug_move_line.hpp"

#include "engine/painter.hpp"

namespace kasdor {

DebugMoveLine::DebugMoveLine() : Visual("DebugMoveLine") {
  set_z_index(1);
  hide();
}

void DebugMoveLine::draw(Painter& p) {
  if (!path_points || path_points->empty())
    return;
  Transform2 to_local = space_transform();
  // The points are in world space but drawing is local, where the owner sits at (0, 0). That first
  // point gets no dot.
  std::vector<Vector2> line{{0, 0}};
  for (Vector2 world : *path_points)
    line.push_back(to_local.inverse(world));
  p.polyline(line, COR, ESPESSURA);
  for (std::size_t i = 1; i < line.size(); ++i)
    p.circle(line[i], DOT_RADIUS, COR);
}

} // namespace kasdor
