/*
 * Answers geometry questions about a tile layer by walking its painted cells, without caching
 * anything.
 */
#include "shared/data/tile_layer.hpp"

#include <algorithm>

namespace kasdor {

std::vector<Vector2i> TileLayer::used_cells() const {
  std::vector<Vector2i> out;
  out.reserve(cells.size());
  for (const TileLayerCell& c : cells)
    out.push_back(c.cell);
  return out;
}

Rect2i TileLayer::used_rect() const {
  if (cells.empty())
    return Rect2i{};
  // The bounds start at a real cell, not at 0; otherwise a layer painted only from x = 5 to 8
  // would stretch back to 0.
  std::int32_t min_x = cells.front().cell.x, max_x = min_x;
  std::int32_t min_y = cells.front().cell.y, max_y = min_y;
  for (const TileLayerCell& c : cells) {
    min_x = std::min(min_x, c.cell.x);
    max_x = std::max(max_x, c.cell.x);
    min_y = std::min(min_y, c.cell.y);
    max_y = std::max(max_y, c.cell.y);
  }
  return Rect2i{{min_x, min_y}, {max_x - min_x + 1, max_y - min_y + 1}};
}

Vector2 TileLayer::map_to_local(Vector2i cell) const {
  // Computed in double, so large cells don't overflow integers. With 32-unit cells, x = 2 gives 80
  // and x = -1 gives -16.
  return Vector2{static_cast<float>(static_cast<double>(cell.x) * cell_size.x + cell_size.x / 2.0),
                 static_cast<float>(static_cast<double>(cell.y) * cell_size.y + cell_size.y / 2.0)};
}

} // namespace kasdor
