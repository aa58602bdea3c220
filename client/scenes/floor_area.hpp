#pragma once

#include <string>
#include <vector>

#include "engine/visual.hpp"
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

// An area of rectangles relative to its position, each centred on its offset as the floor scene
// gives it (the grids free a transition's tiles the same way); a point is inside when any
// rectangle holds it.
class FloorArea : public Visual {
public:
  FloorArea(std::string name, Vector2 position, std::vector<RectShape> shapes);
  const std::vector<RectShape>& shapes() const { return _shapes; }
  // The rectangle of one shape relative to the area's position.
  static Rect2 local_rect(const RectShape& shape);
  bool contains_global(Vector2 point) const;

private:
  std::vector<RectShape> _shapes;
};

} // namespace kasdor
