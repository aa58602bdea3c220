/*
 * Builds a page of checkboxes, sliders and two buttons for settings that live elsewhere, mostly in
 * HUD components reached through the panel. Values travel two ways: a user's change fires a
 * handler that pushes the value out, and mirror() pulls the current values back in with silent
 * setters, so reading never writes. The ticks and positions given in the constructor are also set
 * silently, so they reach no component; mirror() must run before the controls reflect the real
 * settings. Most sliders count in percent while their targets take factors, so 150 goes out as
 * 1.5.
 */
#include "client/ui/settings/config_tab.hpp"

#include <cmath>
#include <cstdio>
#include <functional>

#include "client/player/targeting_manager.hpp"
#include "client/ui/settings/hotkeys_tab.hpp"
#include "client/ui/settings/settings_panel.hpp"

namespace kasdor {

ConfigTab::ConfigTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  VBox& list = SettingsControls::scroll_list(page, 1);
  minimap = add_box(list, "Minimap", true);
  fixed_touchpad = add_box(list, "Fixed Touchpad", false);
  floating_touchpad = add_box(list, "Floating Touchpad", true);
  enemies_on_minimap = add_box(list, "Enemies on Minimap", true);
  auto_target_spells = add_box(list, "Auto-target Spells", false);
  debug_line = add_box(list, "Debug Line (Player -> Destination)", false);
  highlight_sqm = add_box(list, "Highlight SQM Under Mouse", false);
  size = add_slider(list, 50, 150, 25, "Size: %d%%", 100);
  sensitivity = add_slider(list, 50, 200, 25, "Sensitivity: %d%%", 100);
  hold_time = add_slider(list, 100, 300, 50, "Hold Time: %dms", 200);
  touchpad_opacity = add_slider(list, 20, 100, 20, "Touchpad Opacity: %d%%", 100);
  button_opacity = add_slider(list, 20, 100, 5, "Button Opacity: %d%%", 100);
  ui_opacity = add_slider(list, 0, 100, 5, "UI Opacity: %d%%", 100);
  bar_width = add_slider(list, 100, 250, 10, "Spell Bar Width: %d%%", 100);
  auto reset = SettingsControls::_criar_botao("Reset Hotkeys");
  auto reposition = SettingsControls::_criar_botao("Reposition Hotkeys");
  reset_hotkeys = reset.get();
  reposition_hotkeys = reposition.get();
  list.add_child(reset);
  list.add_child(reposition);

  // One token from the list binds all the connections below. The handlers capture `this`, so the
  // tab must exist for as long as its controls can fire.
  LifetimeToken life = list.lifetime();
  // The component is looked up at each toggle rather than cached, so a null one is skipped.
  minimap->toggled.connect(life, [this](bool on) {
    if (auto* m = _panel.minimap())
      m->set_minimap_visible(on);
  });
  // Each box passes itself first and its partner second; the last argument is the mode that
  // ticking it selects.
  fixed_touchpad->toggled.connect(
      life, [this](bool on) { on_touchpad_box(*fixed_touchpad, *floating_touchpad, on, true); });
  floating_touchpad->toggled.connect(
      life, [this](bool on) { on_touchpad_box(*floating_touchpad, *fixed_touchpad, on, false); });
  enemies_on_minimap->toggled.connect(life, [this](bool on) {
    if (auto* m = _panel.minimap())
      m->set_show_enemies(on);
  });
  // The new value is set before the save, so that the save includes it.
  auto_target_spells->toggled.connect(life, [this](bool on) {
    if (auto* bar = _panel.hotkey_bar()) {
      bar->set_auto_target_spells(on);
      bar->save_config();
    }
  });
  debug_line->toggled.connect(life, [this](bool on) {
    if (auto* t = _panel.targeting()) {
      t->debug_line_enabled = on;
      t->save_debug_config();
    }
  });
  highlight_sqm->toggled.connect(life, [this](bool on) {
    if (auto* t = _panel.targeting()) {
      t->debug_tile_highlight_enabled = on;
      t->save_debug_config();
    }
  });

  // The label is rewritten before `act` runs, so the text follows the slider even when the
  // component is missing. `s` is captured by reference and used long after the constructor ends:
  // pass the member sliders, never a local copy.
  auto on_change = [life](Slider& s, std::function<void(double)> act) {
    s.control.slider->value_changed.connect(life, [&s, act = std::move(act)](double v) {
      write_label(s);
      act(v);
    });
  };
  on_change(size, [this](double v) {
    if (auto* j = _panel.touchpad())
      j->set_size_factor(static_cast<float>(v / 100));
  });
  on_change(sensitivity, [this](double v) {
    if (auto* j = _panel.touchpad())
      j->set_sensitivity(static_cast<float>(v / 100));
  });
  // Hold time is already in milliseconds, so it is rounded to a whole number and not divided by
  // 100.
  on_change(hold_time, [this](double v) {
    if (auto* j = _panel.touchpad())
      j->set_hold_time_ms(static_cast<std::int64_t>(std::lround(v)));
  });
  on_change(touchpad_opacity, [this](double v) {
    if (auto* j = _panel.touchpad())
      j->set_opacity(static_cast<float>(v / 100));
  });
  on_change(button_opacity,
            [this](double v) { _panel.set_button_opacity(static_cast<float>(v / 100)); });
  on_change(ui_opacity,
            [this](double v) { _panel.set_panel_opacity(static_cast<float>(v / 100)); });
  on_change(bar_width, [this](double v) {
    if (auto* bar = _panel.hotkey_bar())
      bar->set_width_scale(static_cast<float>(v / 100));
  });
  // The hotkey rows are built from a snapshot of the slots, so they must be rebuilt after the
  // reset or they would keep the old text.
  reset_hotkeys->pressed.connect(life, [this] {
    if (auto* bar = _panel.hotkey_bar()) {
      bar->reset_all_hotkeys();
      _panel.hotkeys_tab()._refresh_hotkeys_tab();
    }
  });
  reposition_hotkeys->pressed.connect(life, [this] {
    if (auto* bar = _panel.hotkey_bar())
      bar->reset_hotkey_positions();
  });
}

CheckBox* ConfigTab::add_box(VBox& list, const char* text, bool ticked) {
  auto box = SettingsControls::_criar_checkbox(text);
  box->set_pressed_no_signal(ticked);
  CheckBox* out = box.get();
  list.add_child(box);
  return out;
}

// The returned struct keeps the `format` pointer, not a copy of the text, so the string must
// outlive the slider; literals do.
ConfigTab::Slider ConfigTab::add_slider(VBox& list, double min, double max, double step,
                                        const char* format, double start) {
  Slider s{SettingsControls::_criar_slider(list, min, max, step), format};
  s.control.slider->set_value_no_signal(start);
  write_label(s);
  return s;
}

std::string ConfigTab::label_text(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, static_cast<int>(std::lround(value)));
  return buf;
}

void ConfigTab::write_label(const Slider& s) {
  s.control.label->set_text(label_text(s.format, s.control.slider->value()));
}

// The silent setter skips the handler that would rewrite the label, so it is written here.
void ConfigTab::set_mirrored(Slider& s, double value) {
  s.control.slider->set_value_no_signal(value);
  write_label(s);
}

void ConfigTab::on_touchpad_box(CheckBox& box, CheckBox& other, bool ticked, bool fixed) {
  // A radio pair: the ticked box cannot be unticked by itself.
  if (!ticked) {
    box.set_pressed_no_signal(true);
    return;
  }
  // This must stay silent: a signal would enter this method as an untick of the partner, which
  // would tick it again and leave both boxes on.
  other.set_pressed_no_signal(false);
  if (auto* j = _panel.touchpad())
    j->set_fixed_mode(fixed);
}

void ConfigTab::mirror() {
  if (auto* m = _panel.minimap()) {
    minimap->set_pressed_no_signal(m->visible());
    enemies_on_minimap->set_pressed_no_signal(m->is_showing_enemies());
  }
  if (auto* bar = _panel.hotkey_bar())
    auto_target_spells->set_pressed_no_signal(bar->auto_target_spells());
  if (auto* t = _panel.targeting()) {
    debug_line->set_pressed_no_signal(t->debug_line_enabled);
    highlight_sqm->set_pressed_no_signal(t->debug_tile_highlight_enabled);
  }
  if (auto* j = _panel.touchpad()) {
    bool fixed = j->fixed_mode();
    fixed_touchpad->set_pressed_no_signal(fixed);
    floating_touchpad->set_pressed_no_signal(!fixed);
    // Rounding removes float noise: 1.1f times 100 is about 110.000002, and becomes 110.
    set_mirrored(size, std::round(j->get_size_factor() * 100.0));
    set_mirrored(sensitivity, std::round(j->get_sensitivity() * 100.0));
    set_mirrored(touchpad_opacity, std::round(j->get_opacity() * 100.0));
    set_mirrored(hold_time, static_cast<double>(j->get_hold_time_ms()));
  }
  set_mirrored(button_opacity, std::round(_panel._opacidade_botoes * 100.0));
  set_mirrored(ui_opacity, std::round(_panel._opacidade_ui * 100.0));
  if (auto* bar = _panel.hotkey_bar())
    set_mirrored(bar_width, std::round(bar->get_width_scale() * 100.0));
}

} // namespace kasdor
