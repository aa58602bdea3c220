/*
 * Tests world points against a set of rectangles that move with the area.
 */
#include "client/scenes/floor_area.hpp"

namespace kasdor {

FloorArea::FloorArea(std::string name, Vector2 position, std::vector<RectShape> shapes)
    : Visual(std::move(name)), _shapes(std::move(shapes)) {
  set_position(position);
}

// Turns a centre and a size into a top-left corner and a size: offset (8, 8) with size (16, 16)
// gives {0, 0, 16, 16}.
Rect2 FloorArea::local_rect(const RectShape& s) {
  return {s.offset.x - s.size.x / 2, s.offset.y - s.size.y / 2, s.size.x, s.size.y};
}

bool FloorArea::contains_global(Vector2 point) const {
  const Vector2 origin = global_position();
  for (const RectShape& s : _shapes) {
    const Rect2 r = local_rect(s);
    if (Rect2{origin.x + r.x, origin.y + r.y, r.w, r.h}.contains(point))
      return true;
  }
  return false;
}

} // namespace kasdor
