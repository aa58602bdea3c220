/*
 * Turns the settings file into a checked struct and back. Loading judges each key separately, so
 * one bad value does not cost the others.
 */
#include "client/ui/settings/settings_panel_config.hpp"

#include <algorithm>
#include <cmath>

#include "platform/data_dir.hpp"
#include "platform/settings_file.hpp"

namespace kasdor {

namespace {

std::optional<float> read_coordinate(const SettingsFile& file, const char* key) {
  if (!file.has_key(SettingsPanelConfig::SECTION, key))
    return std::nullopt;
  // NAN as the fallback makes an unreadable value fail the finite test below, so it counts as
  // missing instead of placing the gear at 0.
  double v = file.get_real(SettingsPanelConfig::SECTION, key, NAN);
  // The limit itself still passes: -30 and 100000 are kept, 100001 is refused.
  if (!std::isfinite(v) || std::fabs(v) > SettingsPanelConfig::GEAR_COORDINATE_LIMIT)
    return std::nullopt;
  return static_cast<float>(v);
}

// A missing key reads as fully opaque. With a minimum of 0.2, a stored 0.05 becomes 0.2 and a
// stored 3 becomes 1.
float read_opacity(const SettingsFile& file, const char* key, float min) {
  double v = file.get_real(SettingsPanelConfig::SECTION, key, 1.0);
  return std::clamp(static_cast<float>(v), min, SettingsPanelConfig::OPACITY_MAX);
}

} // namespace

std::filesystem::path SettingsPanelConfig::default_path() { return DataDir::current() / FILE_NAME; }

std::optional<SettingsPanelConfig> SettingsPanelConfig::load(const std::filesystem::path& path) {
  std::optional<SettingsFile> file = SettingsFile::load(path);
  if (!file)
    return std::nullopt;
  SettingsPanelConfig c;
  c.gear_x = read_coordinate(*file, "gear_x");
  c.gear_y = read_coordinate(*file, "gear_y");
  c.opacidade_botoes = read_opacity(*file, "opacidade_botoes", BUTTON_OPACITY_MIN);
  c.opacidade_ui = read_opacity(*file, "opacidade_ui", UI_OPACITY_MIN);
  return c;
}

bool SettingsPanelConfig::save(const std::filesystem::path& path) const {
  // Starts from an empty file, not from the stored one, so keys other than those set below do not
  // survive a save.
  SettingsFile file;
  if (gear_x && gear_y) {
    file.set_real(SECTION, "gear_x", *gear_x);
    file.set_real(SECTION, "gear_y", *gear_y);
  }
  file.set_real(SECTION, "opacidade_botoes", opacidade_botoes);
  file.set_real(SECTION, "opacidade_ui", opacidade_ui);
  return file.save(path);
}

} // namespace kasdor
