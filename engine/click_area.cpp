/*
 * Finds which clickable rectangles lie under a world point. Each area maps its local rectangle
 * into world space, and the query filters the screen's draw order by layer and by that rectangle.
 */
#include "engine/click_area.hpp"

#include "engine/screen.hpp"

namespace kasdor {

ClickArea::ClickArea(std::string name) : Visual(std::move(name)) {}

Node* ClickArea::owner() const {
  // The flag tells an owner that was never set, where the parent stands in, from one that has been
  // destroyed, which gives null.
  if (!_owner_set)
    return parent();
  auto o = _owner.lock();
  return o.get();
}

Rect2 ClickArea::world_rect() const {
  Rect2 r = space_transform().apply(_rect);
  // A mirrored parent gives a negative size: keep the rectangle the right way round.
  if (r.w < 0) {
    // For example, x 10 with width -32 becomes x -22 with width 32.
    r.x += r.w;
    r.w = -r.w;
  }
  if (r.h < 0) {
    r.y += r.h;
    r.h = -r.h;
  }
  return r;
}

bool ClickArea::contains_world_point(Vector2 world) const { return world_rect().contains(world); }

std::vector<ClickArea*> click_areas_at(const Screen& screen, Vector2 world,
                                       std::uint32_t layer_mask) {
  std::vector<ClickArea*> out;
  std::vector<Visual*> order = screen.world_draw_order();
  // Walks the draw order backwards, so what is drawn last comes first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* area = dynamic_cast<ClickArea*>(*it);
    if (area && (area->collision_layer() & layer_mask) != 0 && area->contains_world_point(world))
      out.push_back(area);
  }
  return out;
}

} // namespace kasdor
