#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

struct FloorSceneLoadResult {
  std::optional<TilemapGridMap> scene; // none when the file could not be read as a floor scene
  std::string error;
  std::vector<std::string> warnings; // fields that fell back to their defaults, and why
};

// Reads a floor scene: a Tiled JSON map (maps/README.md describes what it holds). Client and
// server load the same files through this.
class FloorSceneLoader {
public:
  static constexpr std::size_t MAX_SCENE_BYTES = 64u << 20;

  // Reads the file a resource path names. The error and each warning are also logged.
  static FloorSceneLoadResult load(std::string_view resource_path);
  // Parses scene text; `resource_dir` is the folder the scene's relative paths start from.
  static FloorSceneLoadResult parse(std::string_view text, std::string_view resource_dir = {},
                                    std::string_view source_name = "scene");
};

} // namespace kasdor
