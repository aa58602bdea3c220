/*
 * Builds a floor scene from Tiled JSON: load resolves and reads the file, parse turns the text
 * into JSON, and SceneReader applies the root properties before it walks the layers. An error
 * stops the read and leaves the result without a scene, while warnings gather in the same result
 * and let it go on. Only load writes to the log, so a caller of parse has to look at the error and
 * warnings itself.
 */
#include "shared/data/floor_scene_loader.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/log.hpp"
#include "shared/data/floor_object_reader.hpp"
#include "shared/data/floor_tile_reader.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/data/tiled_properties.hpp"

namespace kasdor {

namespace {

using json = nlohmann::json;
using tiled::string_or;

// Walks the map: its root properties, then every layer, handing tiles and objects to their
// readers.
class SceneReader {
public:
  // Both helpers keep references into `out`, so the result must outlive this reader.
  SceneReader(std::string_view resource_dir, std::string_view source, FloorSceneLoadResult& out)
      : _source(source), _out(out), _tiles(resource_dir, source, out),
        _objects(resource_dir, source, out.warnings) {}

  bool read(const json& root) {
    if (!root.is_object())
      return fail("not a JSON object");
    // A map that names no orientation counts as orthogonal.
    if (string_or(root, "orientation", "orthogonal") != "orthogonal") {
      return fail("only orthogonal maps are floor scenes");
    }
    TilemapGridMap scene;
    // Set before the walk because each tile layer copies it as its cell size.
    scene.tile_size =
        Vector2i{static_cast<std::int32_t>(FloorTileReader::positive_side(root, "tilewidth")),
                 static_cast<std::int32_t>(FloorTileReader::positive_side(root, "tileheight"))};
    std::string root_class = string_or(root, "class");
    TiledProperties props(root, std::string(_source), _out.warnings);
    // The root's name comes from "class", then from the "root" property, then falls back to
    // TilemapGridMap.
    if (root_class.empty())
      root_class = props.text("root").value_or("TilemapGridMap");
    // Runs before the label and colours are read, so nothing it sets can overwrite the map's own
    // values.
    if (!scene.apply_root_defaults(root_class)) {
      _out.warnings.push_back(std::string(_source) + ": unknown floor root '" + root_class +
                              "' -- TilemapGridMap defaults used.");
    }
    if (auto label = props.text("map_label"))
      scene.map_label = *label;
    if (auto c = props.color("minimap_floor_color"))
      scene.minimap_floor_color = *c;
    if (auto c = props.color("minimap_wall_color"))
      scene.minimap_wall_color = *c;

    _tiles.read_tilesets(root, scene);
    auto layers = root.find("layers");
    // A map without a layer list is still accepted, as a scene with no layers.
    if (layers != root.end() && layers->is_array()) {
      if (!walk_layers(*layers, scene, "", true))
        return false;
    }
    // The scene reaches the result only here, after every layer was read, so a failure never
    // leaves a half-filled one.
    _out.scene = std::move(scene);
    return true;
  }

private:
  bool fail(const std::string& why) {
    _out.error = std::string(_source) + ": " + why;
    return false;
  }

  // Recursive over nested groups. `group` is the name of the immediate parent, empty at the top;
  // false from any depth ends the whole walk.
  bool walk_layers(const json& layers, TilemapGridMap& scene, const std::string& group,
                   bool top_level) {
    for (const json& layer : layers) {
      if (!layer.is_object())
        continue;
      const std::string type = string_or(layer, "type");
      const std::string name = string_or(layer, "name");
      if (type == "group") {
        const bool is_ysort = top_level && name == "YSort";
        if (is_ysort)
          scene.has_ysort = true;
        auto children = layer.find("layers");
        if (children != layer.end() && children->is_array()) {
          // The flag and the parent's name are both needed: a tile layer in YSort/Decor has the
          // flag but the wrong parent, and one in Decor/YSort has the right parent but no flag.
          // Both are skipped.
          if (is_ysort)
            _in_ysort = true;
          const bool ok = walk_layers(*children, scene, name, false);
          if (is_ysort)
            _in_ysort = false;
          if (!ok)
            return false;
        }
      } else if (type == "tilelayer") {
        // Only the tile layers directly under "YSort" are the floor's named layers.
        if (_in_ysort && group == "YSort") {
          TileLayer tl;
          if (!_tiles.read_tile_layer(layer, scene, tl))
            return false;
          scene.layers.push_back(std::move(tl));
        }
      } else if (type == "objectgroup") {
        // Objects are read from groups at any depth, inside YSort or not.
        auto objects = layer.find("objects");
        if (objects != layer.end() && objects->is_array()) {
          for (const json& obj : *objects) {
            if (obj.is_object())
              _objects.read(obj, scene, group);
          }
        }
      }
    }
    return true;
  }

  std::string_view _source;
  FloorSceneLoadResult& _out;
  FloorTileReader _tiles;
  FloorObjectReader _objects;
  bool _in_ysort = false;
};

} // namespace

FloorSceneLoadResult FloorSceneLoader::parse(std::string_view text, std::string_view resource_dir,
                                             std::string_view source_name) {
  FloorSceneLoadResult out;
  // The false turns off exceptions, so bad text comes back as a discarded value.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    out.error = std::string(source_name) + ": not valid JSON";
    return out;
  }
  SceneReader reader(resource_dir, source_name, out);
  if (!reader.read(root))
    out.scene.reset();
  return out;
}

FloorSceneLoadResult FloorSceneLoader::load(std::string_view resource_path) {
  FloorSceneLoadResult out;
  auto file = ResourcePaths::resolve(resource_path);
  std::string text;
  if (!file) {
    out.error = "FloorScene: '" + std::string(resource_path) + "' is not a resource path";
  } else if (!tiled::read_text_file(file->string(), MAX_SCENE_BYTES, text)) {
    out.error = "FloorScene: '" + std::string(resource_path) + "' could not be read";
  } else {
    // The joined name is a temporary that lives until this statement ends, long enough for the
    // views the reader keeps of it.
    out = parse(text, ResourcePaths::dir_of(resource_path),
                "FloorScene: '" + std::string(resource_path) + "'");
  }
  // Placed after all three branches so that path, file and parse errors are logged in one spot.
  if (!out.error.empty())
    Log::error(out.error);
  for (const std::string& w : out.warnings)
    Log::warn(w);
  return out;
}

} // namespace kasdor
