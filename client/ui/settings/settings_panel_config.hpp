#pragma once

#include <filesystem>
#include <optional>

namespace kasdor {

// The settings panel's own file, settings_panel.cfg in the client's data folder, one section
// "geral": the gear button's position and the two opacities. Every write replaces the whole
// file atomically. Loaded opacities are clamped into their sliders' ranges, so no file can make
// the buttons invisible; a gear coordinate far beyond any screen counts as missing.
struct SettingsPanelConfig {
  static constexpr const char* FILE_NAME = "settings_panel.cfg";
  static constexpr const char* SECTION = "geral";
  static constexpr float BUTTON_OPACITY_MIN = 0.2f;
  static constexpr float UI_OPACITY_MIN = 0.0f;
  static constexpr float OPACITY_MAX = 1.0f;
  // Positions off the screen are kept as stored; only absurd ones are refused.
  static constexpr float GEAR_COORDINATE_LIMIT = 100000.0f;

  std::optional<float> gear_x;
  std::optional<float> gear_y;
  float opacidade_botoes = 1.0f;
  float opacidade_ui = 1.0f;

  // DataDir::current() / FILE_NAME.
  static std::filesystem::path default_path();
  // Nothing when the file is missing or unreadable.
  static std::optional<SettingsPanelConfig> load(const std::filesystem::path& path);
  // The gear keys are written only when both are set.
  bool save(const std::filesystem::path& path) const;
};

} // namespace kasdor
