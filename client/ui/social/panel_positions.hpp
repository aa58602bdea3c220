#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.hpp"

namespace kasdor {

// The saved places of a social panel's movable parts: one settings file, section "geral", a
// pair of real keys per part ("painel_x"/"painel_y", "icone_x"/"icone_y").
//
// A missing or unreadable file keeps every default, a missing or non-numeric key its own
// coordinate. What is read is then held inside the screen: a folded panel whose only icon lay
// off screen could never be opened again. The file itself is left as it is until the next save.
class PanelPositions {
public:
  struct Part {
    std::string prefix; // "painel" or "icone"
    Vector2 size;
    Vector2 position;
  };

  // Reads into the parts' positions (their defaults beforehand), clamped to `screen`.
  static void load(const std::filesystem::path& path, std::vector<Part>& parts, Vector2 screen);
  // Writes a fresh file holding exactly the parts' keys; false when it could not be written.
  static bool save(const std::filesystem::path& path, const std::vector<Part>& parts);
  // Each coordinate from 0 up to the screen's extent less the part's, never below 0.
  static Vector2 clamp_to_screen(Vector2 position, Vector2 size, Vector2 screen);
};

} // namespace kasdor
