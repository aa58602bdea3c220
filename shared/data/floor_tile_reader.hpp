#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "shared/data/floor_scene_loader.hpp"

namespace kasdor {

// The tile side of a floor scene: its tile sets (inline or in their own files) and the cells of
// its tile layers, plain or in chunks, negative coordinates included.
class FloorTileReader {
public:
  FloorTileReader(std::string_view resource_dir, std::string_view source, FloorSceneLoadResult& out)
      : _dir(resource_dir), _source(source), _out(out) {}

  // A tile set that cannot be read is kept without an image, with a warning.
  void read_tilesets(const nlohmann::json& root, TilemapGridMap& scene);
  // False, with the result's error set, when the layer is malformed.
  bool read_tile_layer(const nlohmann::json& layer, const TilemapGridMap& scene, TileLayer& tl);

  // A tile width or height: 1..4096, else the default 32.
  static std::int64_t positive_side(const nlohmann::json& obj, const char* key);

private:
  bool fail(const std::string& why);

  std::string _dir;
  std::string_view _source;
  FloorSceneLoadResult& _out;
};

} // namespace kasdor
