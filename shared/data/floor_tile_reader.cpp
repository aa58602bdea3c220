/*
 * Reads a map's tile sets and the cells of its tile layers. The two treat bad input differently: a
 * tile set falls back to defaults or loses its image, while a malformed layer sets the shared
 * result's error and returns false so that the caller can give up the scene. The scene's tile_size
 * must be set before a layer is read, because the layer copies it. Cells are kept as a sparse list
 * without flip bits, at most one per coordinate.
 */
#include "shared/data/floor_tile_reader.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "shared/config/tile_grid_config.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/data/tiled_properties.hpp"

namespace kasdor {

namespace {

using json = nlohmann::json;
using tiled::finite_number;
using tiled::string_or;
using tiled::whole_number;

// Clearing them leaves the plain tile id: 0x80000005 becomes 5.
constexpr std::uint32_t GID_FLAG_BITS = 0xF0000000u; // flip and rotation flags
constexpr std::int64_t MAX_CHUNK_SIDE = 4096;
// With this bound and the chunk side, a cell coordinate stays below 16777216 + 4096, so the
// narrowing to 32 bits loses nothing.
constexpr std::int64_t MAX_CELL_COORD = 1 << 24;

} // namespace

// Returns false so that a caller can set the error and leave in one statement.
bool FloorTileReader::fail(const std::string& why) {
  _out.error = std::string(_source) + ": " + why;
  return false;
}

std::int64_t FloorTileReader::positive_side(const json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end())
    return TileGridConfig::TILE_SIZE;
  auto v = whole_number(*it);
  return v && *v > 0 && *v <= 4096 ? *v : TileGridConfig::TILE_SIZE;
}

void FloorTileReader::read_tilesets(const json& root, TilemapGridMap& scene) {
  auto sets = root.find("tilesets");
  if (sets == root.end() || !sets->is_array())
    return;
  for (const json& ts : *sets) {
    if (!ts.is_object())
      continue;
    TileSetRef ref;
    auto first = ts.find("firstgid");
    if (first != ts.end()) {
      auto v = whole_number(*first);
      // The upper bound keeps the id clear of the four flag bits; any other value leaves the
      // default firstgid.
      if (v && *v > 0 && *v < 0x0FFFFFFF)
        ref.firstgid = static_cast<std::uint32_t>(*v);
    }
    // Points at the inline tile set or at the external file's root. firstgid is read from the
    // map's own entry in both cases, as it belongs to the map and not to the tile set file.
    const json* body = &ts;
    json external;
    std::string base = _dir;
    if (auto src = string_or(ts, "source"); !src.empty()) {
      ref.source = tiled::resource_path(_dir, src);
      std::string text;
      auto file = ResourcePaths::resolve(ref.source);
      // The order matters: the path is checked before it is dereferenced, and the text is read
      // before it is parsed into `external`. Files are read with a limit of 1 MiB.
      if (ref.source.empty() || !file || !tiled::read_text_file(file->string(), 1 << 20, text) ||
          (external = json::parse(text, nullptr, false)).is_discarded() || !external.is_object()) {
        _out.warnings.push_back(std::string(_source) + ": tile set '" + src +
                                "' could not be read -- its tiles have no image.");
        // Still added, so its firstgid and source stay known.
        scene.tilesets.push_back(ref);
        continue;
      }
      body = &external;
      // An image path inside an external tile set is relative to that file's folder, not to the
      // map's.
      base = ResourcePaths::dir_of(ref.source);
    }
    if (auto img = string_or(*body, "image"); !img.empty()) {
      // A path that cannot be joined leaves the image empty, without a warning.
      ref.image = ResourcePaths::join(base, img).value_or(std::string());
    }
    if (auto c = body->find("columns"); c != body->end())
      ref.columns = whole_number(*c).value_or(0);
    if (auto c = body->find("tilecount"); c != body->end()) {
      ref.tile_count = whole_number(*c).value_or(0);
    }
    ref.tile_size = Vector2i{static_cast<std::int32_t>(positive_side(*body, "tilewidth")),
                             static_cast<std::int32_t>(positive_side(*body, "tileheight"))};
    scene.tilesets.push_back(ref);
  }
}

bool FloorTileReader::read_tile_layer(const json& layer, const TilemapGridMap& scene,
                                      TileLayer& tl) {
  tl.name = string_or(layer, "name");
  tl.cell_size = scene.tile_size;
  if (auto v = layer.find("visible"); v != layer.end() && v->is_boolean())
    tl.visible = *v;
  if (auto o = layer.find("opacity"); o != layer.end()) {
    tl.opacity = finite_number(*o).value_or(1.0);
  }
  // Tiled's plain number arrays are its "csv" encoding, also assumed when the key is missing.
  if (string_or(layer, "encoding", "csv") != "csv") {
    return fail("layer '" + tl.name + "' uses an encoding other than plain arrays");
  }
  // Maps a coordinate to its index in tl.cells, so that overlapping chunks replace a cell instead
  // of adding a second one.
  std::unordered_map<Vector2i, std::size_t, Vector2iHash> seen;
  auto add_block = [&](const json& block, std::int64_t bx, std::int64_t by) {
    // A size that is not a whole number becomes -1, which the check below refuses.
    const std::int64_t w = whole_number(block.value("width", json())).value_or(-1);
    const std::int64_t h = whole_number(block.value("height", json())).value_or(-1);
    auto data = block.find("data");
    // The sides are bounded before they are multiplied, so w * h is at most 16777216. The data
    // must hold exactly that many entries.
    if (w < 0 || h < 0 || w > MAX_CHUNK_SIDE || h > MAX_CHUNK_SIDE ||
        std::abs(bx) > MAX_CELL_COORD || std::abs(by) > MAX_CELL_COORD || data == block.end() ||
        !data->is_array() || static_cast<std::int64_t>(data->size()) != w * h) {
      return fail("layer '" + tl.name + "' has a malformed chunk");
    }
    for (std::int64_t i = 0; i < w * h; ++i) {
      const json& cell = (*data)[static_cast<std::size_t>(i)];
      if (!cell.is_number_unsigned() && !cell.is_number_integer()) {
        return fail("layer '" + tl.name + "' holds a cell that is not a tile id");
      }
      const std::int64_t raw = cell.get<std::int64_t>();
      if (raw < 0 || raw > 0xFFFFFFFFll) {
        return fail("layer '" + tl.name + "' holds a cell that is not a tile id");
      }
      const std::uint32_t gid = static_cast<std::uint32_t>(raw) & ~GID_FLAG_BITS;
      // Id 0 is an empty cell. It is not stored, and it does not erase a cell that an earlier
      // chunk put there.
      if (gid == 0)
        continue;
      // The data runs row by row: with w 16 and a chunk at (-16, 0), entry 18 is column 2 of row
      // 1, cell (-14, 1).
      const Vector2i c{static_cast<std::int32_t>(bx + i % w),
                       static_cast<std::int32_t>(by + i / w)};
      auto [it, inserted] = seen.emplace(c, tl.cells.size());
      if (inserted) {
        tl.cells.push_back({c, gid});
      } else {
        // The later chunk wins, while the cell keeps its place in the list.
        tl.cells[it->second].gid = gid;
      }
    }
    return true;
  };
  // Chunks take precedence over a "data" array; a layer with neither is valid and stays empty.
  auto chunks = layer.find("chunks");
  if (chunks != layer.end()) {
    if (!chunks->is_array())
      return fail("layer '" + tl.name + "' has malformed chunks");
    for (const json& chunk : *chunks) {
      if (!chunk.is_object())
        return fail("layer '" + tl.name + "' has a malformed chunk");
      const std::int64_t x = whole_number(chunk.value("x", json())).value_or(0);
      const std::int64_t y = whole_number(chunk.value("y", json())).value_or(0);
      if (!add_block(chunk, x, y))
        return false;
    }
  } else if (layer.find("data") != layer.end()) {
    // Without a start position the block begins at cell (0, 0).
    const std::int64_t x = whole_number(layer.value("startx", json(0))).value_or(0);
    const std::int64_t y = whole_number(layer.value("starty", json(0))).value_or(0);
    if (!add_block(layer, x, y))
      return false;
  }
  return true;
}

} // namespace kasdor
