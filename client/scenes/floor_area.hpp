#pragma once

#include <string>
#include <vector>

#include "engine/visual.hpp"
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

// An area of rectangles relative to its position; a point is inside when any rectangle holds it.
class FloorArea : public Visual {
public:
  FloorArea(std::string name, Vector2 position, std::vector<RectShape> shapes);
  const std::vector<RectShape>& shapes() const { return _shapes; }
  bool contains_global(Vector2 point) const;

private:
  std::vector<RectShape> _shapes;
};

} // namespace kasdor
