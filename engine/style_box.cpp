#include "engine/style_box.hpp"

#include "engine/painter.hpp"

namespace kasdor {

void StyleBox::draw(Painter& p, const Rect2& r) const {
  if (bg.a > 0)
    p.fill_rect(r, bg);
  if (border.a <= 0)
    return;
  if (border_top > 0)
    p.fill_rect({r.x, r.y, r.w, border_top}, border);
  if (border_bottom > 0)
    p.fill_rect({r.x, r.y + r.h - border_bottom, r.w, border_bottom}, border);
  float inner_h = r.h - border_top - border_bottom;
  if (border_left > 0)
    p.fill_rect({r.x, r.y + border_top, border_left, inner_h}, border);
  if (border_right > 0) {
    p.fill_rect({r.x + r.w - border_right, r.y + border_top, border_right, inner_h}, border);
  }
}

} // namespace kasdor
