/*
 * Implements a button that opens a list of choices and shows the one picked. A click creates the
 * popup if needed, puts it in the screen's popup layer and hands it the entries, the button's
 * rectangle and the selected index. The popup places itself, becomes modal and reports the row
 * picked through its chosen signal, on which the button selects that index and emits
 * item_selected. Within the popup, _first and _rows describe the entries in view, and drawing,
 * scrolling and hit testing all depend on them.
 */
#include "engine/option_list.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

PopupList::PopupList(std::string name) : Panel(std::move(name)) { hide(); }

// All rows share one height, so a single tall icon makes every row taller. Without a screen there
// are no fonts to measure, and the font size stands in for the line height.
float PopupList::row_height() {
  TextStyle s = text_style();
  float text = screen() ? screen()->fonts().line_height(s) : static_cast<float>(s.size);
  float icon = 0;
  for (const Entry& e : _entries)
    if (!e.icon.empty())
      icon = std::max(icon, icon_size(e).y);
  return std::max(text, icon) + 2;
}

Vector2 PopupList::icon_size(const Entry& e) {
  // Both sides must be above 0; otherwise the icon becomes a square as high as a text line.
  if (e.icon_size.x > 0 && e.icon_size.y > 0)
    return e.icon_size;
  TextStyle s = text_style();
  float lh = screen() ? screen()->fonts().line_height(s) : static_cast<float>(s.size);
  return {lh, lh};
}

// Includes a gap of 2 after the widest icon, and is 0 when no entry has one, so the texts then
// start at the left.
float PopupList::icon_column() {
  float w = 0;
  for (const Entry& e : _entries)
    if (!e.icon.empty())
      w = std::max(w, icon_size(e).x + 2);
  return w;
}

void PopupList::open(const std::vector<Entry>& entries, Rect2 anchor, int highlighted) {
  Screen* sc = screen();
  if (!sc)
    return;
  _entries = entries;
  _highlighted = highlighted;
  // Below the anchor when it fits, else above; a list that fits neither way takes the larger
  // side and scrolls.
  const float rh = row_height();
  const int n = static_cast<int>(_entries.size());
  Vector2 canvas = sc->canvas_size();
  const float full = rh * static_cast<float>(n) + 2;
  const float below = canvas.y - (anchor.y + anchor.h), above = anchor.y;
  const float room = full <= below ? below : full <= above ? above : std::max(below, above);
  // Whole rows only, and at least one if there are entries. With 10 rows of 20, 180 free below and
  // 100 above, the full height of 202 fits neither way, so room is 180 and (180 - 2) / 20 gives 8
  // rows.
  _rows = std::clamp(static_cast<int>((room - 2) / rh), std::min(1, n), n);
  // Scrolls just far enough to show the highlighted entry in the last row: with 8 of 10 rows in
  // view, entry 9 gives 2 and entry 3 gives 0.
  _first = std::clamp(highlighted - _rows + 1, 0, std::max(0, n - _rows));
  // As wide as the widest entry, and the scroll bar beside the texts rather than over them.
  float w = anchor.w;
  const float icons = icon_column();
  const float bar = _rows < n ? GRABBER_ROOM : 0;
  for (const auto& e : _entries)
    w = std::max(w, icons + sc->fonts().measure(text_style(), e.text).x + 6 + bar);
  float h = rh * static_cast<float>(_rows) + 2;
  float x = std::clamp(anchor.x, 0.0f, std::max(0.0f, canvas.x - w));
  float y = anchor.y + anchor.h;
  // Tests the final height, after the rows were cut to the room available. The upper limit of 0
  // keeps the top of the list on the canvas.
  if (h > below)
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
    // Entries scrolled out get rectangles too, outside the view: with _first at 2 and rows of 20,
    // entry 0 lies at y = -39 and entry 2 at y = 1. Callers must keep to the rows in view
    // themselves.
    float row = static_cast<float>(static_cast<int>(i) - _first);
    out.push_back({1, 1 + rh * row, size().x - 2, rh});
  }
  return out;
}

void PopupList::input(InputEvent& e) {
  // Escape closes the list before anything else hears the key.
  Screen* sc = screen();
  if (sc && is_visible_in_tree() && sc->input_map().event_is_action_pressed(e, "ui_cancel")) {
    close();
    e.handled = true;
  }
}

bool PopupList::gui_input(InputEvent& e) {
  if (e.kind == InputEvent::Kind::MOUSE_WHEEL) {
    const int most = std::max(0, static_cast<int>(_entries.size()) - _rows);
    // One row per event, however large the wheel value, and scrolling up shows earlier entries.
    // The limit stops the list once its last entry is in view.
    _first = std::clamp(_first + (e.wheel.y > 0 ? -1 : e.wheel.y < 0 ? 1 : 0), 0, most);
    return true;
  }
  // Only the rows in view answer the pointer.
  auto row_at = [this](Vector2 at) {
    auto rects = item_rects();
    const int last = std::min(static_cast<int>(rects.size()), _first + _rows);
    for (int i = _first; i < last; ++i)
      if (rects[static_cast<std::size_t>(i)].contains(at))
        return i;
    return -1;
  };
  if (e.kind == InputEvent::Kind::MOUSE_MOTION) {
    // Off the rows, the last highlight stays.
    if (int i = row_at(e.position); i >= 0)
      _highlighted = i;
    return true;
  }
  // The choice falls on release, not on press. A release outside the rows leaves the list open.
  if (e.kind == InputEvent::Kind::MOUSE_BUTTON && !e.pressed && e.button == 1) {
    if (int i = row_at(e.position); i >= 0) {
      // Keeps the popup alive until emit returns, since a handler may drop its other owners.
      std::shared_ptr<Node> hold = shared();
      close();
      chosen.emit(i);
    }
  }
  return true;
}

void PopupList::draw(Painter& p) {
  theme().box("popup").draw(p, {0, 0, size().x, size().y});
  auto rects = item_rects();
  TextStyle s = text_style();
  const float icons = icon_column();
  const float lh = p.fonts().line_height(s);
  const int last = std::min(static_cast<int>(rects.size()), _first + _rows);
  for (int i = _first; i < last; ++i) {
    const Rect2& r = rects[static_cast<std::size_t>(i)];
    if (i == _highlighted)
      p.fill_rect(r, theme().selection_color);
    const Entry& e = _entries[static_cast<std::size_t>(i)];
    if (!e.icon.empty() && screen()) {
      // An icon that gives no texture leaves its column blank, and the text keeps its place.
      if (const Texture* tex = screen()->textures().get(e.icon)) {
        // Centred in the icon column, so the texts line up.
        Vector2 is = icon_size(e);
        p.texture(*tex, {}, {r.x + 2 + (icons - 2 - is.x) / 2, r.y + (r.h - is.y) / 2, is.x, is.y});
      }
    }
    p.text({r.x + 2 + icons, r.y + (r.h - lh) / 2}, s, e.text, theme().font_color);
  }
  // Where the shown rows lie in a list that scrolls.
  const int n = static_cast<int>(_entries.size());
  if (_rows < n && n > 0) {
    const float track = size().y - 2;
    // Length of track per entry. With 10 entries, 8 in view, _first at 2 and a track of 160, k is
    // 16: the grabber starts at 33 and is 128 long, ending exactly at the track's end.
    const float k = track / static_cast<float>(n);
    theme()
        .box("scrollbar_grabber")
        .draw(p, {size().x - GRABBER_ROOM, 1 + k * static_cast<float>(_first), 2,
                  k * static_cast<float>(_rows)});
  }
}

OptionList::OptionList(std::string name) : Button({}, std::move(name)) {
  set_text_align(HAlign::LEFT);
}

// The popup is a child of the screen's popup layer, not of this button, so it would stay there
// after the button is gone.
OptionList::~OptionList() {
  if (_popup && _popup->parent())
    _popup->queue_free();
}

void OptionList::add_item(std::string text, int id, std::string icon, Vector2 icon_size) {
  _items.push_back(
      {std::move(text), id < 0 ? static_cast<int>(_items.size()) : id, std::move(icon), icon_size});
  if (_selected < 0)
    select(0);
}

void OptionList::clear_items() {
  _items.clear();
  _selected = -1;
  set_text({});
  set_icon({});
}

std::string OptionList::item_text(int index) const {
  return index >= 0 && index < item_count() ? _items[index].text : std::string();
}

int OptionList::item_id(int index) const {
  return index >= 0 && index < item_count() ? _items[index].id : -1;
}

std::string OptionList::item_icon(int index) const {
  return index >= 0 && index < item_count() ? _items[index].icon : std::string();
}

void OptionList::select(int index) {
  // An index of -1 is allowed and clears the selection, as item_text and item_icon return empty
  // strings for it. Other indices out of range change nothing.
  if (index < -1 || index >= item_count())
    return;
  _selected = index;
  set_text(item_text(index));
  set_icon(item_icon(index));
  set_icon_size(index >= 0 ? _items[index].icon_size : Vector2{0, 0});
}

bool OptionList::popup_open() const { return _popup && _popup->is_visible_in_tree(); }

void OptionList::on_click() {
  Screen* sc = screen();
  if (!sc || _items.empty())
    return;
  // The popup is reused between clicks; one that has left the tree is replaced, and its signal
  // connected anew.
  if (!_popup || !_popup->is_inside_tree()) {
    _popup = std::make_shared<PopupList>();
    _popup->set_theme(own_theme());
    _popup->set_font_size(font_size_override());
    sc->popup_layer().add_child(_popup);
    // Binding the callback to lifetime() drops it when the button is freed, so it cannot run with
    // a dangling this. Picking the current item again only closes the list.
    _popup->chosen.connect(lifetime(), [this](int i) {
      if (i == _selected)
        return;
      select(i);
      item_selected.emit(i);
    });
  }
  // Built anew on each click, so items added or cleared since the last opening show up.
  std::vector<PopupList::Entry> entries;
  for (const auto& it : _items)
    entries.push_back({it.text, it.icon, it.icon_size});
  _popup->open(entries, global_rect(), _selected);
}

Vector2 OptionList::content_minimum_size() {
  Vector2 m = Button::content_minimum_size();
  // Here the other items do not count towards the width, only the button's own minimum and the
  // arrow.
  if (text_ellipsis())
    return {m.x + ARROW_ROOM, m.y};
  Fonts* f = screen() ? &screen()->fonts() : nullptr;
  if (f) {
    // The widest item sets the minimum, so the button need not change width with the selection.
    float w = 0;
    const float lh = f->line_height(text_style());
    for (const auto& it : _items) {
      float icon = it.icon.empty() ? 0 : (it.icon_size.x > 0 ? it.icon_size.x : lh) + 2;
      w = std::max(w, icon + f->measure(text_style(), it.text).x);
    }
    StyleBox b = style(State::NORMAL);
    m.x = std::max(m.x, w + b.margin_left + b.margin_right + ARROW_ROOM);
  }
  return m;
}

Rect2 OptionList::text_area(const StyleBox& box) const {
  Rect2 r = Button::text_area(box);
  // Ends the text before the arrow's room; the outer limit keeps a very narrow button from getting
  // a negative width.
  r.w = std::max(0.0f, std::min(r.w, size().x - ARROW_ROOM - r.x));
  return r;
}

void OptionList::draw(Painter& p) {
  Button::draw(p);
  // A small arrow on the right.
  float h = size().y, x = size().x - 6;
  // A triangle pointing down, 4 wide and 3 high, centred vertically and ending 2 from the right
  // edge.
  p.polygon({{x, h / 2 - 1.5f}, {x + 4, h / 2 - 1.5f}, {x + 2, h / 2 + 1.5f}}, font_color());
}

} // namespace kasdor
