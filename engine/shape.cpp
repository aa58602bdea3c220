/*
 * Turns the stored figure into painter calls, fill before outline so that the outline lies on top.
 * The kind picks the branch.
 */
#include "engine/shape.hpp"

#include "engine/painter.hpp"

namespace kasdor {

void Shape::draw(Painter& p) {
  bool outline = _outline.a > 0 && _outline_width > 0;
  switch (_kind) {
  case Kind::RECT:
    if (_filled)
      p.fill_rect(_rect, _fill);
    if (outline)
      p.rect_outline(_rect, _outline, _outline_width);
    break;
  case Kind::CIRCLE:
    if (_filled)
      p.circle(_centre, _radius, _fill, _segments);
    if (outline)
      p.ring(_centre, _radius, _outline, _outline_width, _segments);
    break;
  case Kind::LINES:
    // Line strips take the fill colour, and a width of 0 becomes 1.
    p.polyline(_points, _fill, _outline_width > 0 ? _outline_width : 1);
    break;
  case Kind::POLYGON:
    if (_filled)
      p.polygon(_points, _fill);
    if (outline && _points.size() > 1) {
      // Repeating the first point adds the closing side: A, B, C becomes A, B, C, A.
      std::vector<Vector2> closed = _points;
      closed.push_back(_points.front());
      p.polyline(closed, _outline, _outline_width);
    }
    break;
  }
}

} // namespace kasdor
