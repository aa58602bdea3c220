#pragma once

#include <string>

#include "client/ui/settings/settings_controls.hpp"

namespace kasdor {

class SettingsPanel;

// The Config tab: the client preferences that other HUD components own, and the panel's own two
// opacities. A control whose component is missing changes only its own look.
class ConfigTab {
public:
  struct Slider {
    SettingsControls::LabeledSlider control;
    const char* format = "";
  };

  ConfigTab(SettingsPanel& panel, VBox& page);

  // Sets every control from its component without firing any handler.
  void mirror();
  static std::string label_text(const char* format, double value);

  CheckBox* minimap = nullptr;
  CheckBox* fixed_touchpad = nullptr;
  CheckBox* floating_touchpad = nullptr;
  CheckBox* enemies_on_minimap = nullptr;
  CheckBox* auto_target_spells = nullptr;
  CheckBox* debug_line = nullptr;
  CheckBox* highlight_sqm = nullptr;
  Slider size, sensitivity, hold_time, touchpad_opacity, button_opacity, ui_opacity, bar_width;
  Button* reset_hotkeys = nullptr;
  Button* reposition_hotkeys = nullptr;

private:
  CheckBox* add_box(VBox& list, const char* text, bool ticked);
  Slider add_slider(VBox& list, double min, double max, double step, const char* format,
                    double start);
  void on_touchpad_box(CheckBox& box, CheckBox& other, bool ticked, bool fixed);
  static void write_label(const Slider& s);
  void set_mirrored(Slider& s, double value);

  SettingsPanel& _panel;
};

} // namespace kasdor
