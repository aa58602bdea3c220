/*
 * Shows its first Control child through a clipped window and scrolls by giving that child a
 * negative position. Input goes through set_scroll(), which clamps the offset, moves the child and
 * emits `scrolled`. Layout sizes the child and then pulls the offset back if the range has shrunk.
 * The bar's strip is kept free at the right even when nothing overflows.
 */
#include "engine/scroll_area.hpp"

#include <algorithm>

#include "engine/painter.hpp"

namespace kasdor {

ScrollArea::ScrollArea(std::string name) : Control(std::move(name)) { set_clip_contents(true); }

Control* ScrollArea::content() const {
  for (const auto& c : children()) {
    if (auto* ctl = dynamic_cast<Control*>(c.get()))
      return ctl;
  }
  return nullptr;
}

Vector2 ScrollArea::content_minimum_size() {
  Control* c = content();
  if (!c)
    return {0, 0};
  Vector2 m = c->minimum_size();
  // An axis that scrolls asks for no room of its own; the other must fit the content.
  return {_horizontal ? 0 : m.x + BAR_WIDTH, _vertical ? 0 : m.y};
}

Vector2 ScrollArea::max_scroll() {
  Control* c = content();
  if (!c)
    return {0, 0};
  return {std::max(0.0f, c->size().x - (size().x - BAR_WIDTH)),
          std::max(0.0f, c->size().y - size().y)};
}

void ScrollArea::set_scroll(Vector2 s) {
  Vector2 m = max_scroll();
  Vector2 clamped{_horizontal ? std::clamp(s.x, 0.0f, m.x) : 0.0f,
                  _vertical ? std::clamp(s.y, 0.0f, m.y) : 0.0f};
  // Without a change nothing is emitted, so turning the wheel at an end stays silent.
  if (clamped == _scroll)
    return;
  _scroll = clamped;
  if (Control* c = content())
    c->set_position({-_scroll.x, -_scroll.y});
  scrolled.emit(_scroll);
}

void ScrollArea::layout_children() {
  Control* c = content();
  if (!c)
    return;
  Vector2 m = c->minimum_size();
  float w = _horizontal ? std::max(m.x, size().x - BAR_WIDTH) : size().x - BAR_WIDTH;
  float h = _vertical ? std::max(m.y, size().y) : size().y;
  fit_child(*c, {-_scroll.x, -_scroll.y, std::max(0.0f, w), h});
  c->update_layout(nullptr);
  // The content may have shrunk.
  Vector2 mx = max_scroll();
  if (_scroll.x > mx.x || _scroll.y > mx.y) {
    // Written directly instead of through set_scroll(), so a correction during layout does not
    // emit `scrolled`.
    _scroll = {std::min(_scroll.x, mx.x), std::min(_scroll.y, mx.y)};
    c->set_position({-_scroll.x, -_scroll.y});
  }
}

bool ScrollArea::gui_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_WHEEL) {
    Vector2 before = _scroll;
    set_scroll({_scroll.x - e.wheel.x * WHEEL_STEP, _scroll.y - e.wheel.y * WHEEL_STEP});
    // With vertical overflow the wheel is consumed even at the end of the range.
    return !(before == _scroll) || max_scroll().y > 0;
  }
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && e.button == 1) {
    if (e.pressed) {
      _bar_drag = e.position.x >= size().x - BAR_WIDTH - 1;
      _dragging = true;
    } else {
      _dragging = _bar_drag = false;
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_MOTION && _dragging) {
    if (_bar_drag) {
      Control* c = content();
      // Content 400 high in an area of 100 gives 4, so dragging the bar 10 pixels scrolls 40.
      float ratio = c && size().y > 0 ? c->size().y / size().y : 1;
      set_scroll({_scroll.x, _scroll.y + e.relative.y * ratio});
    } else {
      set_scroll({_scroll.x - e.relative.x, _scroll.y - e.relative.y});
    }
    return true;
  }
  return false;
}

void ScrollArea::draw(Painter& p) {
  Control* c = content();
  if (!c || !_vertical || c->size().y <= size().y)
    return;
  float x = size().x - BAR_WIDTH;
  theme().box("scrollbar").draw(p, {x, 0, BAR_WIDTH, size().y});
  float visible = size().y / c->size().y;
  float h = std::max(4.0f, size().y * visible);
  // For those sizes the grabber is 25 high with 75 to travel; a scroll of 150 out of 300 puts it
  // at 37.5.
  float y = max_scroll().y > 0 ? (size().y - h) * (_scroll.y / max_scroll().y) : 0;
  theme().box("scrollbar_grabber").draw(p, {x, y, BAR_WIDTH, h});
}

} // namespace kasdor
