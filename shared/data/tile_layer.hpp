#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/variant.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/tile_types.hpp"

namespace kasdor {

// One painted cell of a tile layer: its cell coordinate and the tile-set id drawn there.
struct TileLayerCell {
  Vector2i cell;
  std::uint32_t gid = 0;
};

// A named tile layer of a floor scene. Layers sit at the scene origin; a cell counts for the
// 32-unit tile that holds its centre, so a layer may use another cell size.
struct TileLayer {
  std::string name;
  Vector2i cell_size{TileGridConfig::TILE_SIZE, TileGridConfig::TILE_SIZE};
  std::vector<TileLayerCell> cells; // used cells only, in file order, each cell once
  bool visible = true;
  double opacity = 1.0;

  std::vector<Vector2i> used_cells() const;
  // The bounding rectangle of the used cells, in cells; empty (0, 0, 0, 0) without any.
  Rect2i used_rect() const;
  // The centre of a cell in the layer's (and so the scene's) coordinates.
  Vector2 map_to_local(Vector2i cell) const;
};

} // namespace kasdor
