#pragma once

#include "engine/visual.hpp"
#include "shared/config/tile_grid_config.hpp"

namespace kasdor {

// Lines every grid_size units across the viewport, in the node's own frame.
class DebugGrid : public Visual {
public:
  DebugGrid() : Visual("DebugGrid") {}
  int grid_size = TileGridConfig::TILE_SIZE;
  Color grid_color{1, 1, 1, 0.3f};
  void draw(Painter& p) override;
};

} // namespace kasdor
