/*
 * Turns left mouse presses and releases into clicks and draws the result as a styled box with an
 * icon and text. gui_input keeps the held and toggled flags, draw_state reduces them to one state,
 * and that state picks the box that both drawing and text fitting use. The check box reuses this
 * input handling and replaces the measuring and drawing.
 */
#include "engine/button.hpp"

#include <algorithm>

#include "engine/painter.hpp"
#include "engine/screen.hpp"
#include "engine/texture_cache.hpp"

namespace kasdor {

namespace {
const char* box_name(Button::State s) {
  switch (s) {
  case Button::State::HOVER:
    return "button_hover";
  case Button::State::PRESSED:
    return "button_pressed";
  case Button::State::DISABLED:
    return "button_disabled";
  default:
    return "button_normal";
  }
}
} // namespace

Button::Button(std::string text, std::string name)
    : Control(std::move(name)), _text(std::move(text)) {}

void Button::set_disabled(bool d) {
  _disabled = d;
  // A press under way is forgotten, so its release makes no click even if the button is enabled
  // again in between.
  if (d)
    _held = false;
}

void Button::set_pressed(bool p) {
  // An unchanged state returns early, so a handler that sets the same value again does not set off
  // another signal.
  if (_pressed == p)
    return;
  _pressed = p;
  toggled.emit(p);
}

void Button::set_style(State state, const StyleBox& box) { _styles[static_cast<int>(state)] = box; }

StyleBox Button::style(State state) const {
  // A box set on this button wins; otherwise the theme is asked at each call, so a theme change
  // shows without touching the button.
  const auto& own = _styles[static_cast<int>(state)];
  return own ? *own : theme().box(box_name(state));
}

Button::State Button::draw_state() const {
  if (_disabled)
    return State::DISABLED;
  // The order ranks the states: disabled hides everything else, and a held or switched-on button
  // looks pressed even while hovered.
  if (_held || (_toggle && _pressed))
    return State::PRESSED;
  if (is_hovered())
    return State::HOVER;
  return State::NORMAL;
}

Color Button::font_color() const {
  if (_font_color)
    return *_font_color;
  return _disabled ? theme().font_disabled_color : theme().font_color;
}

Vector2 Button::content_minimum_size() {
  StyleBox b = style(State::NORMAL);
  TextStyle s = text_style();
  Fonts& f = fonts();
  // A text that may be cut asks only for the room of the ellipsis.
  const std::string_view wanted =
      _ellipsis && !_text.empty() ? std::string_view(Fonts::ELLIPSIS) : std::string_view(_text);
  // Empty text still asks for one line of height, so the button does not collapse.
  Vector2 t = wanted.empty() ? Vector2{0, f.line_height(s)} : f.measure(s, wanted);
  float icon_w = 0;
  // Without a set icon width the icon counts as a square of the text height, plus a gap of 2 if
  // there is text: a height of 12 gives 14.
  if (!_icon.empty())
    icon_w = (_icon_size.x > 0 ? _icon_size.x : t.y) + (_text.empty() ? 0 : 2);
  return {t.x + icon_w + b.margin_left + b.margin_right,
          std::max(t.y, _icon_size.y) + b.margin_top + b.margin_bottom};
}

bool Button::gui_input(InputEvent& e) {
  if (e.kind != InputEvent::Kind::MOUSE_BUTTON || e.button != 1)
    return false;
  // A disabled button still consumes the left button's events, so they count as handled.
  if (_disabled)
    return true;
  if (e.pressed) {
    _held = true;
    button_down.emit();
    return true;
  }
  // A release whose press did not begin here is consumed without a click.
  if (!_held)
    return true;
  // Cleared before the signals go out, so handlers already see the button as released.
  _held = false;
  button_up.emit();
  // Letting go outside cancels the click: button_up has fired, but nothing is toggled and pressed
  // stays silent.
  if (!has_point(e.position))
    return true;
  // Keep this alive through handlers that free it.
  std::shared_ptr<Node> hold = shared();
  if (_toggle) {
    // The state flips first, so handlers of toggled, on_click and pressed, which run in that
    // order, all read the new value.
    _pressed = !_pressed;
    toggled.emit(_pressed);
  }
  on_click();
  pressed.emit();
  return true;
}

const Texture* Button::icon_texture() const {
  return _icon.empty() || !screen() ? nullptr : screen()->textures().get(_icon);
}

float Button::icon_room(float line_height) const {
  if (!icon_texture())
    return 0;
  return (_icon_size.x > 0 ? _icon_size.x : line_height) + (_text.empty() ? 0 : 2);
}

std::string Button::text_fitting(float room) {
  return _ellipsis ? fonts().elide(text_style(), _text, room) : _text;
}

std::string Button::shown_text() {
  // Measures with the same box and text area as draw, so the answer matches what is painted in the
  // present state.
  const Rect2 area = text_area(style(draw_state()));
  return text_fitting(area.w - icon_room(fonts().line_height(text_style())));
}

Rect2 Button::text_area(const StyleBox& box) const {
  return box.content_rect({0, 0, size().x, size().y});
}

void Button::draw_text_and_icon(Painter& p, const Rect2& content) {
  TextStyle s = text_style();
  Fonts& f = p.fonts();
  float lh = f.line_height(s);
  const Texture* icon = icon_texture();
  Vector2 isz{0, 0};
  if (icon)
    isz = _icon_size.x > 0 ? _icon_size : Vector2{lh, lh};
  const float room = icon_room(lh);
  const std::string text = text_fitting(content.w - room);
  Vector2 t = text.empty() ? Vector2{0, 0} : f.measure(s, text);
  // Icon, gap and text are aligned as one block. In a content width of 100, an icon of 12, its gap
  // of 2 and a text of 40 make 54, so centring starts the icon at 23 and the text at 37.
  float total = t.x + room;
  float x = _align == HAlign::LEFT     ? content.x
            : _align == HAlign::CENTER ? content.x + (content.w - total) / 2
                                       : content.x + content.w - total;
  if (icon) {
    p.texture(*icon, {}, {x, content.y + (content.h - isz.y) / 2, isz.x, isz.y});
    x += room;
  }
  if (!text.empty())
    p.text({x, content.y + (content.h - lh) / 2}, s, text, font_color());
}

void Button::draw(Painter& p) {
  StyleBox b = style(draw_state());
  Rect2 r{0, 0, size().x, size().y};
  b.draw(p, r);
  draw_text_and_icon(p, text_area(b));
}

CheckBox::CheckBox(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
  // Toggle mode makes the inherited click handling flip the tick.
  set_toggle_mode(true);
}

Vector2 CheckBox::content_minimum_size() {
  TextStyle s = text_style();
  Fonts& f = fonts();
  Vector2 t = text().empty() ? Vector2{0, f.line_height(s)} : f.measure(s, text());
  // The tick box is a square as high as the text line, with a gap of 3 before the text; draw uses
  // the same gap.
  float box = t.y;
  return {box + 3 + t.x, t.y};
}

void CheckBox::draw(Painter& p) {
  TextStyle s = text_style();
  Fonts& f = p.fonts();
  float lh = f.line_height(s);
  // A control lower than its text line shrinks the box to fit.
  float box = std::min(lh, size().y);
  float y = (size().y - box) / 2;
  StyleBox b = theme().box("check_box");
  if (is_hovered() && !disabled())
    b.border = theme().font_hover_color;
  b.draw(p, {0, y, box, box});
  if (is_pressed()) {
    // The tick is inset by a quarter of the box, at least 1: a box of 12 gets a mark of 6 placed 3
    // in.
    float m = std::max(1.0f, box * 0.25f);
    p.fill_rect({m, y + m, box - 2 * m, box - 2 * m}, theme().check_color);
  }
  if (!text().empty())
    p.text({box + 3, (size().y - lh) / 2}, s, text(), font_color());
}

} // namespace kasdor
