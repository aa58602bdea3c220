#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/style_box.hpp"

namespace kasdor {

// The look shared by a tree of controls: font, colours and named boxes. A control uses the theme
// of its nearest ancestor that has one, else the default theme. Boxes are handed out as copies, so
// a control that changes its box never changes another's.
//
// Box names: button_normal, button_hover, button_pressed, button_disabled, panel, field,
// field_focus, popup, tooltip, slider_track, slider_fill, slider_grabber, progress_bg,
// progress_fill, tab_selected, tab_unselected, scrollbar, scrollbar_grabber, check_box,
// backdrop.
class Theme {
public:
  std::string font; // empty: the default font
  std::string bold_font;
  int font_size = 8;
  Color font_color{1, 1, 1, 1};
  Color font_disabled_color{0.55f, 0.55f, 0.55f, 1};
  Color font_placeholder_color{0.6f, 0.6f, 0.6f, 1};
  Color font_hover_color{1, 1, 0.8f, 1};
  Color selection_color{0.35f, 0.5f, 0.9f, 0.6f};
  Color caret_color{1, 1, 1, 1};
  Color check_color{1.0f, 0.85f, 0.2f, 1};

  StyleBox box(std::string_view name) const;
  void set_box(std::string name, StyleBox box) { _boxes[std::move(name)] = box; }
  bool has_box(std::string_view name) const {
    return _boxes.find(std::string(name)) != _boxes.end();
  }

  static std::shared_ptr<const Theme> default_theme();

private:
  std::map<std::string, StyleBox> _boxes;
};

} // namespace kasdor
