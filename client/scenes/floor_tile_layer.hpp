#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/visual.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

// One tile layer of a floor scene, drawn from its tile set. Cells are kept in square chunks so
// that a frame only visits the chunks the camera sees.
class FloorTileLayer : public Visual {
public:
  static constexpr int CHUNK_CELLS = 16;

  // One tile set as the layer draws it: its gid range and its image's file.
  struct TileSource {
    std::uint32_t firstgid = 1;
    std::int64_t columns = 0;
    std::int64_t tile_count = 0;
    Vector2i tile_size{TileGridConfig::TILE_SIZE, TileGridConfig::TILE_SIZE};
    std::string image_file; // absolute; empty when the tile set's image was not found
  };

  FloorTileLayer(const TileLayer& layer, std::vector<TileSource> sources);

  const Vector2i& cell_size() const { return _cell_size; }
  std::size_t cell_count() const { return _cell_count; }
  // Tiles drawn in the last frame: only those in view.
  std::size_t tiles_drawn_last_frame() const { return _drawn; }
  // Where in its image a gid sits; false for a gid no tile set holds.
  bool source_rect(std::uint32_t gid, const TileSource** source, Rect2* src) const;

  // The ground is drawn first and covers the floor: it need not blend.
  void set_opaque(bool opaque) { _opaque = opaque; }

  void draw(Painter& p) override;

private:
  bool _opaque = false;
  Vector2i _cell_size;
  std::vector<TileSource> _sources; // by firstgid, ascending
  std::map<std::pair<int, int>, std::vector<TileLayerCell>> _chunks;
  std::size_t _cell_count = 0;
  std::size_t _drawn = 0;
};

} // namespace kasdor
