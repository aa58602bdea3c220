/*
 * Shows one child control at a time under a row of clickable tabs. A tab's index is its place
 * among the control children, and titles, rectangles and the current tab all use it. A click goes
 * through tab_rects() to set_current_tab(), which stores the index and fires the signal;
 * layout_children() then makes the matching page visible and hides the others.
 */
#include "engine/tab_container.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

std::vector<Control*> TabContainer::tabs() const {
  std::vector<Control*> out;
  for (const auto& c : children()) {
    if (auto* ctl = dynamic_cast<Control*>(c.get()))
      out.push_back(ctl);
  }
  return out;
}

Control* TabContainer::tab_control(int index) const {
  auto t = tabs();
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : nullptr;
}

void TabContainer::set_current_tab(int index) {
  // Choosing the current tab again fires nothing, so a listener may set the same index without
  // looping.
  if (index < 0 || index >= tab_count() || index == _current)
    return;
  _current = index;
  tab_changed.emit(index);
}

void TabContainer::set_current_tab_no_signal(int index) {
  if (index >= 0 && index < tab_count())
    _current = index;
}

void TabContainer::set_tab_title(int index, std::string title) {
  if (index < 0)
    return;
  if (static_cast<int>(_titles.size()) <= index)
    _titles.resize(index + 1);
  _titles[index] = std::move(title);
}

std::string TabContainer::tab_title(int index) const {
  if (index >= 0 && index < static_cast<int>(_titles.size()) && !_titles[index].empty()) {
    return _titles[index];
  }
  Control* c = tab_control(index);
  return c ? c->name() : std::string();
}

float TabContainer::bar_height() {
  // The selected look sizes all tabs, here and in tab_rects(), so a change of selection does not
  // shift the row.
  StyleBox b = theme().box("tab_selected");
  return fonts().line_height(text_style()) + b.margin_top + b.margin_bottom;
}

std::vector<Rect2> TabContainer::tab_rects() {
  std::vector<Rect2> out;
  StyleBox b = theme().box("tab_selected");
  float x = 0, h = bar_height();
  for (int i = 0; i < tab_count(); ++i) {
    float w = fonts().measure(text_style(), tab_title(i)).x + b.margin_left + b.margin_right;
    out.push_back({x, 0, w, h});
    // Leaves a gap of 1 between tabs: widths 30 and 40 start at 0 and 31. A click in the gap hits
    // no tab.
    x += w + 1;
  }
  return out;
}

Vector2 TabContainer::content_minimum_size() {
  Vector2 m{0, 0};
  for (Control* c : tabs()) {
    Vector2 s = c->minimum_size();
    m.x = std::max(m.x, s.x);
    m.y = std::max(m.y, s.y);
  }
  auto rects = tab_rects();
  // The last tab's right edge is the width of the whole row, which must fit even when the pages
  // are narrower.
  if (!rects.empty())
    m.x = std::max(m.x, rects.back().x + rects.back().w);
  return {m.x + 2 * _page_margin, m.y + bar_height() + 2 * _page_margin};
}

Rect2 TabContainer::page_rect() {
  const float h = bar_height(), m = _page_margin;
  // Takes off the same bar and margins that content_minimum_size() adds: a 100 by 80 area with bar
  // 12 and margin 2 gives a page of 96 by 64 at (2, 14).
  return {m, h + m, std::max(0.0f, size().x - 2 * m), std::max(0.0f, size().y - h - 2 * m)};
}

void TabContainer::layout_children() {
  const Rect2 page = page_rect();
  auto t = tabs();
  if (_current >= static_cast<int>(t.size()))
    _current = std::max(0, static_cast<int>(t.size()) - 1);
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    t[i]->set_visible(i == _current);
    fit_child(*t[i], page);
    t[i]->update_layout(nullptr);
  }
}

bool TabContainer::gui_input(InputEvent& e) {
  if (e.kind != InputEvent::Kind::MOUSE_BUTTON || !e.pressed || e.button != 1)
    return false;
  auto rects = tab_rects();
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    if (rects[i].contains(e.position)) {
      set_current_tab(i);
      return true;
    }
  }
  return false;
}

void TabContainer::draw(Painter& p) {
  auto rects = tab_rects();
  float h = bar_height();
  theme().box("panel").draw(p, {0, h, size().x, std::max(0.0f, size().y - h)});
  TextStyle s = text_style();
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    StyleBox b = theme().box(i == _current ? "tab_selected" : "tab_unselected");
    b.draw(p, rects[i]);
    Rect2 in = b.content_rect(rects[i]);
    p.text({in.x, in.y}, s, tab_title(i),
           i == _current ? theme().font_color : theme().font_disabled_color);
  }
}

} // namespace kasdor
