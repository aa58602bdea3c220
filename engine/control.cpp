/*
 * Works out where interface rectangles sit and how large they are, and answers focus, hover, theme
 * and font questions. A layout pass enters at update_layout, which settles this control's position
 * and size and then has layout_children pass its rectangle to the children, so a parent's size is
 * final before its children read it. Focus and hover are not stored here: the screen holds the
 * owner of each, and outside a screen both answers are false.
 */
#include "engine/control.hpp"

#include <algorithm>

#include "engine/screen.hpp"

namespace kasdor {

void Control::set_size(Vector2 s) {
  s.x = std::max(0.0f, s.x);
  s.y = std::max(0.0f, s.y);
  // update_layout comes through here on every pass, so without this return an unchanged control
  // would emit resized each time.
  if (s == _size)
    return;
  _size = s;
  resized.emit();
}

Rect2 Control::global_rect() const {
  return space_transform().apply(Rect2{0, 0, _size.x, _size.y});
}

Vector2 Control::minimum_size() {
  Vector2 c = content_minimum_size();
  return {std::max(c.x, _custom_min.x), std::max(c.y, _custom_min.y)};
}

void Control::set_anchors(float l, float t, float r, float b) {
  _use_anchors = true;
  _anchor[0] = l;
  _anchor[1] = t;
  _anchor[2] = r;
  _anchor[3] = b;
}

void Control::set_offsets(float l, float t, float r, float b) {
  _use_anchors = true;
  _offset[0] = l;
  _offset[1] = t;
  _offset[2] = r;
  _offset[3] = b;
}

// Offsets are taken from the size at the time of the call, so set the size first. A control 40
// wide set to TOP_RIGHT in a parent 200 wide spans 160 to 200. Without keep_size the box starts
// empty and update_layout grows it to the minimum.
void Control::set_anchors_preset(Preset preset, bool keep_size) {
  float w = keep_size ? _size.x : 0, h = keep_size ? _size.y : 0;
  switch (preset) {
  case Preset::TOP_LEFT:
    set_anchors(0, 0, 0, 0);
    set_offsets(0, 0, w, h);
    break;
  case Preset::TOP_RIGHT:
    set_anchors(1, 0, 1, 0);
    set_offsets(-w, 0, 0, h);
    break;
  case Preset::BOTTOM_LEFT:
    set_anchors(0, 1, 0, 1);
    set_offsets(0, -h, w, 0);
    break;
  case Preset::BOTTOM_RIGHT:
    set_anchors(1, 1, 1, 1);
    set_offsets(-w, -h, 0, 0);
    break;
  case Preset::CENTER:
    set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    set_offsets(-w / 2, -h / 2, w / 2, h / 2);
    break;
  case Preset::FULL_RECT:
    set_anchors(0, 0, 1, 1);
    set_offsets(0, 0, 0, 0);
    break;
  case Preset::TOP_WIDE:
    set_anchors(0, 0, 1, 0);
    set_offsets(0, 0, 0, h);
    break;
  case Preset::BOTTOM_WIDE:
    set_anchors(0, 1, 1, 1);
    set_offsets(0, -h, 0, 0);
    break;
  case Preset::CENTER_TOP:
    set_anchors(0.5f, 0, 0.5f, 0);
    set_offsets(-w / 2, 0, w / 2, h);
    break;
  case Preset::CENTER_BOTTOM:
    set_anchors(0.5f, 1, 0.5f, 1);
    set_offsets(-w / 2, -h, w / 2, 0);
    break;
  }
}

bool Control::has_focus() const { return screen() && screen()->focus_owner() == this; }

void Control::grab_focus() {
  if (screen())
    screen()->set_focus(this);
}

void Control::release_focus() {
  if (has_focus())
    screen()->set_focus(nullptr);
}

bool Control::is_hovered() const { return screen() && screen()->hovered_control() == this; }

const std::shared_ptr<const Theme>& Control::theme_in_effect() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* c = dynamic_cast<const Control*>(n); c && c->_theme)
      return c->_theme;
  }
  // A reference is returned, so the null answer needs an object that outlives the call.
  static const std::shared_ptr<const Theme> none;
  return none;
}

const Theme& Control::theme() const {
  const std::shared_ptr<const Theme>& t = theme_in_effect();
  return t ? *t : *Theme::default_theme();
}

TextStyle Control::text_style() const {
  const Theme& t = theme();
  TextStyle s;
  s.font = t.font;
  s.size = _font_size > 0 ? _font_size : t.font_size;
  return s;
}

Fonts& Control::fonts() const {
  static Fonts standalone;
  return screen() ? screen()->fonts() : standalone;
}

// Right and bottom edges are excluded, so neighbours that share an edge do not both claim a point
// on it.
bool Control::has_point(Vector2 local) const {
  return local.x >= 0 && local.y >= 0 && local.x < _size.x && local.y < _size.y;
}

void Control::update_layout(const Rect2* parent_rect) {
  Vector2 min = minimum_size();
  if (_use_anchors && parent_rect) {
    float l = parent_rect->w * _anchor[0] + _offset[0];
    float t = parent_rect->h * _anchor[1] + _offset[1];
    float r = parent_rect->w * _anchor[2] + _offset[2];
    float b = parent_rect->h * _anchor[3] + _offset[3];
    // With both side anchors at 0.5, a box 10 wide and a minimum of 30, the left edge moves back
    // by 20 * 0.5 = 10. With both at 1 it moves by 20 and the right edge stays put.
    float w = std::max(r - l, min.x), h = std::max(b - t, min.y);
    // Grow from the centre when the minimum is larger than the anchored box.
    if (w > r - l)
      l -= (w - (r - l)) * (_anchor[0] == _anchor[2] ? _anchor[0] : 0.0f);
    if (h > b - t)
      t -= (h - (b - t)) * (_anchor[1] == _anchor[3] ? _anchor[1] : 0.0f);
    set_position({l, t});
    set_size({w, h});
  } else {
    // A free control only grows here: after a larger minimum has stretched it, it keeps that size
    // when the minimum falls.
    set_size({std::max(_size.x, min.x), std::max(_size.y, min.y)});
  }
  layout_children();
}

void Control::fit_child(Control& child, const Rect2& r) {
  child.set_position(r.position());
  child.set_size(r.size());
}

void Control::layout_children() {
  Rect2 own{0, 0, _size.x, _size.y};
  for (const auto& c : children()) {
    if (auto* ctl = dynamic_cast<Control*>(c.get()))
      ctl->update_layout(&own);
  }
}

} // namespace kasdor
