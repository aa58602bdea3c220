#pragma once

#include <memory>
#include <string>

#include "engine/fonts.hpp"
#include "engine/theme.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// A rectangle of the interface. Laid out either freely (position and size) or by anchors on its
// parent's rectangle plus offsets, or by a container parent. Pointer events reach the topmost
// control under the pointer; keys reach the control with the focus.
class Control : public Visual {
public:
  enum class MouseFilter { STOP, PASS, IGNORE };
  enum class FocusMode { NONE, CLICK };
  enum SizeFlags { FILL = 1, EXPAND = 2, SHRINK_CENTER = 4 };
  enum class Preset {
    TOP_LEFT,
    TOP_RIGHT,
    BOTTOM_LEFT,
    BOTTOM_RIGHT,
    CENTER,
    FULL_RECT,
    TOP_WIDE,
    BOTTOM_WIDE,
    CENTER_TOP,
    CENTER_BOTTOM
  };

  using Visual::Visual;

  Vector2 size() const { return _size; }
  void set_size(Vector2 s);
  Rect2 rect() const { return {position().x, position().y, _size.x, _size.y}; }
  void set_rect(const Rect2& r) {
    set_position(r.position());
    set_size(r.size());
  }
  // The rectangle in canvas (or world) space.
  Rect2 global_rect() const;

  Vector2 custom_minimum_size() const { return _custom_min; }
  void set_custom_minimum_size(Vector2 s) { _custom_min = s; }
  // The larger of the custom minimum and what the content needs.
  Vector2 minimum_size();

  // Anchors are fractions of the parent's rectangle; offsets are added to them.
  void set_anchors(float left, float top, float right, float bottom);
  void set_offsets(float left, float top, float right, float bottom);
  void set_anchors_preset(Preset preset, bool keep_size = true);
  bool uses_anchors() const { return _use_anchors; }

  int size_flags_horizontal() const { return _flags_h; }
  int size_flags_vertical() const { return _flags_v; }
  void set_size_flags_horizontal(int f) { _flags_h = f; }
  void set_size_flags_vertical(int f) { _flags_v = f; }
  float stretch_ratio() const { return _stretch; }
  void set_stretch_ratio(float r) { _stretch = r > 0 ? r : 1.0f; }

  MouseFilter mouse_filter() const { return _mouse_filter; }
  void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
  FocusMode focus_mode() const { return _focus_mode; }
  void set_focus_mode(FocusMode m) { _focus_mode = m; }
  bool has_focus() const;
  void grab_focus();
  void release_focus();
  bool is_hovered() const;

  bool clip_contents() const { return _clip; }
  void set_clip_contents(bool on) { _clip = on; }
  const std::string& tooltip_text() const { return _tooltip; }
  void set_tooltip_text(std::string t) { _tooltip = std::move(t); }

  void set_theme(std::shared_ptr<const Theme> theme) { _theme = std::move(theme); }
  const std::shared_ptr<const Theme>& own_theme() const { return _theme; }
  // The theme held by this control or its nearest ancestor that holds one; null for the default.
  const std::shared_ptr<const Theme>& theme_in_effect() const;
  // The theme in effect (own, an ancestor's, or the default).
  const Theme& theme() const;
  // 0: the theme's size.
  int font_size_override() const { return _font_size; }
  void set_font_size(int px) { _font_size = px; }
  TextStyle text_style() const;
  // What text is measured with: the screen's fonts, or outside a screen one process-wide set, so
  // that a control can be sized before it is shown.
  Fonts& fonts() const;

  // Raw input that reached this control, in local coordinates; connected handlers may set
  // `handled`.
  Signal<InputEvent&> gui_event;
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  Signal<> focus_entered;
  Signal<> focus_exited;
  Signal<> resized;

  // Applies the size rules to this control and lays out its children (screen, each frame).
  void update_layout(const Rect2* parent_rect);
  // Hit test in local coordinates (the rectangle by default).
  virtual bool has_point(Vector2 local) const;
  // Handles input in local coordinates; return true when consumed.
  virtual bool gui_input(InputEvent& /*event*/) { return false; }
  virtual void on_focus_changed(bool /*focused*/) {}
  virtual void on_hover_changed(bool /*hovered*/) {}

protected:
  virtual Vector2 content_minimum_size() { return {0, 0}; }
  // Places the children; the default applies anchors to the children that use them.
  virtual void layout_children();
  void fit_child(Control& child, const Rect2& r);

private:
  Vector2 _size{0, 0};
  Vector2 _custom_min{0, 0};
  bool _use_anchors = false;
  float _anchor[4] = {0, 0, 0, 0};
  float _offset[4] = {0, 0, 0, 0};
  int _flags_h = FILL;
  int _flags_v = FILL;
  float _stretch = 1.0f;
  MouseFilter _mouse_filter = MouseFilter::STOP;
  FocusMode _focus_mode = FocusMode::NONE;
  bool _clip = false;
  std::string _tooltip;
  std::shared_ptr<const Theme> _theme;
  int _font_size = 0;
};

} // namespace kasdor
