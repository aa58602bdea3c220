/*
 * Draws vertical, then horizontal lines from the node's origin until the canvas size is reached.
 */
#include "client/markers/debug_grid.hpp"

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

void DebugGrid::draw(Painter& p) {
  // With a step of zero or less the loops would never end.
  if (grid_size <= 0 || !screen())
    return;
  Vector2 view = screen()->canvas_size();
  float step = static_cast<float>(grid_size);
  for (float x = 0; x < view.x; x += step)
    p.line({x, 0}, {x, view.y}, grid_color);
  for (float y = 0; y < view.y; y += step)
    p.line({0, y}, {view.x, y}, grid_color);
}

} // namespace kasdor
