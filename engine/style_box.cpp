/*
 * Paints a box in the rounded or the square way, background first and border over it. Parts with
 * no alpha or no width are skipped.
 */
#include "engine/style_box.hpp"

#include <algorithm>

#include "engine/painter.hpp"

namespace kasdor {

void StyleBox::draw(Painter& p, const Rect2& r) const {
  if (corner_radius > 0) {
    // The border lies over the background, as on a square box.
    if (bg.a > 0)
      p.rounded_rect(r, corner_radius, bg);
    if (border.a > 0 &&
        (border_left > 0 || border_top > 0 || border_right > 0 || border_bottom > 0)) {
      // What the border leaves free, never below zero size; it is passed along as the inner edge
      // of the border.
      const Rect2 inner{r.x + border_left, r.y + border_top,
                        std::max(0.0f, r.w - border_left - border_right),
                        std::max(0.0f, r.h - border_top - border_bottom)};
      p.rounded_rect(r, corner_radius, border, &inner);
    }
    return;
  }
  if (bg.a > 0)
    p.fill_rect(r, bg);
  if (border.a <= 0)
    return;
  if (border_top > 0)
    p.fill_rect({r.x, r.y, r.w, border_top}, border);
  if (border_bottom > 0)
    p.fill_rect({r.x, r.y + r.h - border_bottom, r.w, border_bottom}, border);
  // The sides run between the top and bottom strips, so a translucent border is not blended twice
  // at the corners: height 20 with strips of 2 leaves 16.
  float inner_h = r.h - border_top - border_bottom;
  if (border_left > 0)
    p.fill_rect({r.x, r.y + border_top, border_left, inner_h}, border);
  if (border_right > 0) {
    p.fill_rect({r.x + r.w - border_right, r.y + border_top, border_right, inner_h}, border);
  }
}

} // namespace kasdor
