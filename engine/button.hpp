#pragma once

#include <optional>
#include <string>

#include "engine/control.hpp"
#include "engine/label.hpp"

namespace kasdor {

struct Texture;

// A clickable box with text and an optional icon. A press and release inside fires `pressed`;
// in toggle mode the click also flips the pressed state and fires `toggled`. Check boxes, option
// lists and the colour picker's button are buttons too.
class Button : public Control {
public:
  enum class State { NORMAL, HOVER, PRESSED, DISABLED };

  explicit Button(std::string text = {}, std::string name = "Button");

  const std::string& text() const { return _text; }
  void set_text(std::string t) { _text = std::move(t); }
  // An image from the assets folder, drawn left of the text.
  void set_icon(std::string path) { _icon = std::move(path); }
  const std::string& icon() const { return _icon; }
  void set_icon_size(Vector2 s) { _icon_size = s; }
  bool disabled() const { return _disabled; }
  void set_disabled(bool d);
  bool toggle_mode() const { return _toggle; }
  void set_toggle_mode(bool t) { _toggle = t; }
  bool is_pressed() const { return _pressed; }
  // Toggles and fires `toggled` (when the state changes).
  void set_pressed(bool p);
  // Sets the toggle state without firing anything.
  void set_pressed_no_signal(bool p) { _pressed = p; }
  bool is_held() const { return _held; }
  void set_text_align(HAlign a) { _align = a; }
  // A text wider than the button is cut with an ellipsis, and the text no longer widens the
  // button: its size comes from its container or its own rectangle.
  void set_text_ellipsis(bool on) { _ellipsis = on; }
  bool text_ellipsis() const { return _ellipsis; }
  // The text as drawn: whole, or cut to the room the button has at its present size.
  std::string shown_text();
  Color font_color() const;
  void set_font_color(std::optional<Color> c) { _font_color = c; }

  // A box of this button's own for one state (a copy, never shared).
  void set_style(State state, const StyleBox& box);
  StyleBox style(State state) const;
  State draw_state() const;

  Signal<> pressed;
  Signal<bool> toggled;
  Signal<> button_down;
  Signal<> button_up;

  bool gui_input(InputEvent& e) override;
  void draw(Painter& p) override;
  void on_hover_changed(bool) override {}

protected:
  Vector2 content_minimum_size() override;
  // What a click does before `pressed` fires (subclasses open pop-ups and the like).
  virtual void on_click() {}
  void draw_text_and_icon(Painter& p, const Rect2& content);
  // Where the text and the icon go inside `box`: its content, less what a subclass draws there.
  virtual Rect2 text_area(const StyleBox& box) const;

private:
  // The icon's image, null when there is none or it cannot be loaded.
  const Texture* icon_texture() const;
  // The width of the icon and of its gap to the text (0 without an icon).
  float icon_room(float line_height) const;
  std::string text_fitting(float room);

  std::string _text;
  std::string _icon;
  Vector2 _icon_size{0, 0};
  bool _disabled = false;
  bool _toggle = false;
  bool _pressed = false;
  bool _held = false;
  HAlign _align = HAlign::CENTER;
  bool _ellipsis = false;
  std::optional<Color> _font_color;
  std::optional<StyleBox> _styles[4];
};

// A button with a tick box; its pressed state is the tick.
class CheckBox : public Button {
public:
  explicit CheckBox(std::string text = {}, std::string name = "CheckBox");
  void draw(Painter& p) override;

protected:
  Vector2 content_minimum_size() override;
};

} // namespace kasdor
