#pragma once

#include "engine/geometry.hpp"

namespace kasdor {

class Painter;

// A box look: background, a border of its own width on each side, the inner margins that
// keep content off the edges, and the radius of its rounded corners (0: square).
struct StyleBox {
  Color bg{0, 0, 0, 0};
  Color border{0, 0, 0, 0};
  float border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;
  float margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  float corner_radius = 0;

  void set_border_width_all(float w) {
    border_left = border_top = border_right = border_bottom = w;
  }
  void set_margin_all(float m) { margin_left = margin_top = margin_right = margin_bottom = m; }
  // A filled box with one border width and one margin on every side.
  static StyleBox filled(Color bg, Color border, float border_width, float margin) {
    StyleBox b;
    b.bg = bg;
    b.border = border;
    b.set_border_width_all(border_width);
    b.set_margin_all(margin);
    return b;
  }
  Vector2 minimum_size() const { return {margin_left + margin_right, margin_top + margin_bottom}; }
  Rect2 content_rect(const Rect2& r) const {
    return {r.x + margin_left, r.y + margin_top, std::max(0.0f, r.w - margin_left - margin_right),
            std::max(0.0f, r.h - margin_top - margin_bottom)};
  }
  void draw(Painter& p, const Rect2& r) const;
  bool operator==(const StyleBox&) const = default;
};

} // namespace kasdor
