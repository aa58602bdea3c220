#include "engine/option_list.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"

namespace kasdor {

PopupList::PopupList(std::string name) : Panel(std::move(name)) { hide(); }

float PopupList::row_height() {
  TextStyle s = text_style();
  return screen() ? screen()->fonts().line_height(s) + 2 : static_cast<float>(s.size + 2);
}

void PopupList::open(const std::vector<std::string>& entries, Rect2 anchor, int highlighted) {
  Screen* sc = screen();
  if (!sc)
    return;
  _entries = entries;
  _highlighted = highlighted;
  float w = anchor.w;
  for (const auto& e : _entries)
    w = std::max(w, sc->fonts().measure(text_style(), e).x + 6);
  float h = row_height() * static_cast<float>(_entries.size()) + 2;
  Vector2 canvas = sc->canvas_size();
  float x = std::clamp(anchor.x, 0.0f, std::max(0.0f, canvas.x - w));
  float y = anchor.y + anchor.h;
  if (y + h > canvas.y)
    y = std::max(0.0f, anchor.y - h);
  set_position({x, y});
  set_size({w, h});
  show();
  sc->push_modal(*this, true);
}

void PopupList::close() {
  hide();
  if (screen())
    screen()->pop_modal(*this);
}

std::vector<Rect2> PopupList::item_rects() {
  std::vector<Rect2> out;
  float rh = row_height();
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    out.push_back({1, 1 + rh * static_cast<float>(i), size().x - 2, rh});
  }
  return out;
}

bool PopupList::gui_input(InputEvent& e) {
  auto rects = item_rects();
  if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (rects[i].contains(e.position))
        _highlighted = static_cast<int>(i);
    }
    return true;
  }
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && !e.pressed && e.button == 1) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (rects[i].contains(e.position)) {
        std::shared_ptr<Node> hold = shared();
        close();
        chosen.emit(static_cast<int>(i));
        return true;
      }
    }
  }
  return true;
}

void PopupList::draw(Painter& p) {
  theme().box("popup").draw(p, {0, 0, size().x, size().y});
  auto rects = item_rects();
  TextStyle s = text_style();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (static_cast<int>(i) == _highlighted)
      p.fill_rect(rects[i], theme().selection_color);
    p.text({rects[i].x + 2, rects[i].y + 1}, s, _entries[i], theme().font_color);
  }
}

OptionList::OptionList(std::string name) : Button({}, std::move(name)) {
  set_text_align(HAlign::LEFT);
}

OptionList::~OptionList() {
  if (_popup && _popup->parent())
    _popup->queue_free();
}

void OptionList::add_item(std::string text, int id) {
  _items.push_back({std::move(text), id < 0 ? static_cast<int>(_items.size()) : id});
  if (_selected < 0)
    select(0);
}

void OptionList::clear_items() {
  _items.clear();
  _selected = -1;
  set_text({});
}

std::string OptionList::item_text(int index) const {
  return index >= 0 && index < item_count() ? _items[index].text : std::string();
}

int OptionList::item_id(int index) const {
  return index >= 0 && index < item_count() ? _items[index].id : -1;
}

void OptionList::select(int index) {
  if (index < -1 || index >= item_count())
    return;
  _selected = index;
  set_text(item_text(index));
}

bool OptionList::popup_open() const { return _popup && _popup->is_visible_in_tree(); }

void OptionList::on_click() {
  Screen* sc = screen();
  if (!sc || _items.empty())
    return;
  if (!_popup || !_popup->is_inside_tree()) {
    _popup = std::make_shared<PopupList>();
    _popup->set_theme(own_theme());
    _popup->set_font_size(font_size_override());
    sc->popup_layer().add_child(_popup);
    _popup->chosen.connect(lifetime(), [this](int i) {
      if (i == _selected)
        return;
      select(i);
      item_selected.emit(i);
    });
  }
  std::vector<std::string> entries;
  for (const auto& it : _items)
    entries.push_back(it.text);
  _popup->open(entries, global_rect(), _selected);
}

Vector2 OptionList::content_minimum_size() {
  Vector2 m = Button::content_minimum_size();
  Fonts* f = screen() ? &screen()->fonts() : nullptr;
  if (f) {
    float w = 0;
    for (const auto& it : _items)
      w = std::max(w, f->measure(text_style(), it.text).x);
    StyleBox b = style(State::NORMAL);
    m.x = std::max(m.x, w + b.margin_left + b.margin_right + 8);
  }
  return m;
}

void OptionList::draw(Painter& p) {
  Button::draw(p);
  // A small arrow on the right.
  float h = size().y, x = size().x - 6;
  p.polygon({{x, h / 2 - 1.5f}, {x + 4, h / 2 - 1.5f}, {x + 2, h / 2 + 1.5f}}, font_color());
}

} // namespace kasdor
