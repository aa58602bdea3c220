#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scroll_area.hpp"
#include "engine/slider.hpp"

namespace kasdor {

// The control factories every tab of the settings panel builds with: the shared theme, font
// size 6 for labels, fields, boxes and buttons, 7 for headings.
class SettingsControls {
public:
  static constexpr int FONT_SIZE = 6;
  static constexpr int HEADING_FONT_SIZE = 7;
  static constexpr float SLIDER_MIN_HEIGHT = 10;

  // A slider with the label above it; the label's text is written by its handler.
  struct LabeledSlider {
    Label* label = nullptr;
    Slider* slider = nullptr;
  };

  static std::shared_ptr<CheckBox> _criar_checkbox(const std::string& text);
  // Adds the label, then the slider, to `parent`.
  static LabeledSlider _criar_slider(Node& parent, double min, double max, double step);
  // A shared-look button with the current button opacity.
  static std::shared_ptr<Button> _criar_botao(const std::string& text);

  static std::shared_ptr<Label> label(const std::string& text, int font_size = FONT_SIZE);
  // A label that wraps at words and fills the width.
  static std::shared_ptr<Label> wrapped_label(const std::string& text, int font_size = FONT_SIZE);
  // A one-pixel line across the list.
  static std::shared_ptr<Control> separator();
  // A vertical scroll area (no horizontal scrolling) that expands, holding a list with that
  // spacing; returns the list.
  static VBox& scroll_list(Node& parent, float spacing, float min_height = 0);
  // Takes every child out of `list` at once; each is freed at the end of the frame, so a
  // button may clear the list it sits in from its own handler.
  static void clear(Node& list);
  // ASCII letters lower-cased (the order names sort by, whatever the locale).
  static std::string lower(std::string_view text);
  // Without white space at either end.
  static std::string trimmed(std::string_view text);
  // A whole-colour tint that keeps the button-opacity alpha.
  static void tint(Control& control, Color rgb);
};

} // namespace kasdor
