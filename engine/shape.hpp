/*
 * Keeps the data of all figure kinds side by side. The kind is set at construction and decides
 * which fields draw() reads, so a setter for another figure changes nothing on screen.
 */
#pragma once

#include <vector>

#include "engine/visual.hpp"

namespace kasdor {

// A drawn figure: rectangle, circle (disc and/or ring), line strip or convex polygon.
class Shape : public Visual {
public:
  enum class Kind { RECT, CIRCLE, LINES, POLYGON };

  explicit Shape(Kind kind = Kind::RECT, std::string name = "Shape")
      : Visual(std::move(name)), _kind(kind) {}

  Kind kind() const { return _kind; }
  void set_rect(Rect2 r) { _rect = r; }
  void set_circle(Vector2 centre, float radius, int segments = 24) {
    _centre = centre;
    _radius = radius;
    _segments = segments;
  }
  void set_points(std::vector<Vector2> pts) { _points = std::move(pts); }
  void set_fill(Color c) { _fill = c; }
  void set_filled(bool f) { _filled = f; }
  void set_outline(Color c, float width) {
    _outline = c;
    _outline_width = width;
  }
  Color fill() const { return _fill; }

  void draw(Painter& p) override;

private:
  Kind _kind;
  Rect2 _rect;
  Vector2 _centre{0, 0};
  float _radius = 4;
  int _segments = 24;
  std::vector<Vector2> _points;
  // Line strips are drawn in this colour too, whatever _filled says.
  Color _fill{1, 1, 1, 1};
  bool _filled = true;
  // Transparent, so no outline shows until set_outline gives a visible colour and a width above 0.
  Color _outline{0, 0, 0, 0};
  float _outline_width = 0;
};

} // namespace kasdor
