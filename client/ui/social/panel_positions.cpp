/*
 * Moves the positions of named parts between memory and a settings file. A load takes each part's
 * current position as the fallback, overlays the stored pair of keys and clamps the result. A save
 * writes the positions as they stand, without clamping.
 */
#include "client/ui/social/panel_positions.hpp"

#include <algorithm>

#include "platform/settings_file.hpp"

namespace kasdor {

namespace {
constexpr const char* SECTION = "geral";
}

// std::clamp needs its lower bound not above its upper one, hence the inner max: a part wider than
// the screen gets the range 0 to 0. A 20 wide part on a 320 wide screen gets 0 to 300.
Vector2 PanelPositions::clamp_to_screen(Vector2 position, Vector2 size, Vector2 screen) {
  return {std::clamp(position.x, 0.0f, std::max(0.0f, screen.x - size.x)),
          std::clamp(position.y, 0.0f, std::max(0.0f, screen.y - size.y))};
}

void PanelPositions::load(const std::filesystem::path& path, std::vector<Part>& parts,
                          Vector2 screen) {
  std::optional<SettingsFile> file = SettingsFile::load(path);
  if (!file)
    return;
  for (Part& part : parts) {
    // get_real counts text, booleans and non-finite numbers as missing.
    Vector2 p{static_cast<float>(file->get_real(SECTION, part.prefix + "_x", part.position.x)),
              static_cast<float>(file->get_real(SECTION, part.prefix + "_y", part.position.y))};
    part.position = clamp_to_screen(p, part.size, screen);
  }
}

bool PanelPositions::save(const std::filesystem::path& path, const std::vector<Part>& parts) {
  SettingsFile file;
  for (const Part& part : parts) {
    file.set_real(SECTION, part.prefix + "_x", part.position.x);
    file.set_real(SECTION, part.prefix + "_y", part.position.y);
  }
  return file.save(path);
}

} // namespace kasdor
