#include "client/scenes/floor_area.hpp"

namespace kasdor {

FloorArea::FloorArea(std::string name, Vector2 position, std::vector<RectShape> shapes)
    : Visual(std::move(name)), _shapes(std::move(shapes)) {
  set_position(position);
}

bool FloorArea::contains_global(Vector2 point) const {
  const Vector2 origin = global_position();
  for (const RectShape& s : _shapes) {
    const float x0 = origin.x + s.offset.x, y0 = origin.y + s.offset.y;
    if (point.x >= x0 && point.x < x0 + s.size.x && point.y >= y0 && point.y < y0 + s.size.y)
      return true;
  }
  return false;
}

} // namespace kasdor
