#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kasdor {

// What the settings panel asks of the HUD pieces that other features own. Each adapter says
// whether the piece behind it is still there; a gone piece makes its controls do nothing.
// Every setter clamps into the piece's own range and saves the piece's own file.

class SettingsTouchpadPort {
public:
  virtual ~SettingsTouchpadPort() = default;
  virtual bool alive() const = 0;
  virtual bool fixed_mode() const = 0;
  virtual void set_fixed_mode(bool fixed) = 0;
  virtual float get_size_factor() const = 0;
  virtual void set_size_factor(float value) = 0;
  virtual float get_sensitivity() const = 0;
  virtual void set_sensitivity(float value) = 0;
  virtual std::int64_t get_hold_time_ms() const = 0;
  virtual void set_hold_time_ms(std::int64_t value) = 0;
  virtual float get_opacity() const = 0;
  virtual void set_opacity(float value) = 0;
};

class SettingsMinimapPort {
public:
  virtual ~SettingsMinimapPort() = default;
  virtual bool alive() const = 0;
  virtual bool visible() const = 0;
  virtual void set_minimap_visible(bool value) = 0;
  virtual bool is_showing_enemies() const = 0;
  virtual void set_show_enemies(bool value) = 0;
};

// One slot of the spell hotkey bar as the Hotkeys tab lists it.
struct SettingsHotkeyRow {
  std::string name;         // "" for an empty slot
  std::int64_t keycode = 0; // physical key code, 0 for none
};

class SettingsHotkeyBarPort {
public:
  virtual ~SettingsHotkeyBarPort() = default;
  virtual bool alive() const = 0;
  virtual bool auto_target_spells() const = 0;
  virtual void set_auto_target_spells(bool value) = 0;
  virtual void save_config() = 0;
  virtual float get_width_scale() const = 0;
  virtual void set_width_scale(float value) = 0;
  virtual void reset_all_hotkeys() = 0;
  virtual void reset_hotkey_positions() = 0;
  virtual std::vector<SettingsHotkeyRow> slots() const = 0;
  // The same key names the bar shows.
  virtual std::string key_display_name(std::int64_t keycode) const = 0;
  virtual void abrir_configuracao_slot(int slot_index) = 0;
};

class SettingsChatPort {
public:
  virtual ~SettingsChatPort() = default;
  virtual bool alive() const = 0;
  virtual void open_private_tab(const std::string& name, bool focus) = 0;
};

} // namespace kasdor
