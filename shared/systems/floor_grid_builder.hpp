#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/data/tile_types.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"

namespace kasdor {

struct TileLayer;
struct TilemapGridMap;

// Builds a grid from a floor scene's layers: region, solid cells, then the transition
// triggers freed. The client spreads the work over frames (about 4 ms of each); the server
// runs it in one go.
class FloorGridBuilder {
public:
  static constexpr std::size_t GRID_BUILD_SLICE = 1000;
  static constexpr std::int64_t GRID_BUILD_BUDGET_USEC = 4000;

  // The scene and the grid must outlive the builder.
  FloorGridBuilder(const TilemapGridMap& scene, MorkaAStarGrid2D& grid);

  // Collects the solid layers and sets the region. Without any solid layer it logs the error
  // line, leaves the grid as it was and returns false.
  bool start();
  // Works until the frame's budget is spent; true once the grid is complete.
  bool run_frame();
  // start() and every frame at once; false when there was no solid layer.
  bool run_to_end();

  bool done() const { return _done; }
  // The sum over the layers of their distinct solid tiles.
  std::int64_t solid_tiles() const { return _solid_total; }

private:
  const TilemapGridMap& _scene;
  MorkaAStarGrid2D& _grid;
  std::vector<const TileLayer*> _layers;
  std::size_t _layer = 0;
  std::size_t _next_cell = 0;
  std::vector<Vector2i> _cells;
  TileCoordSet _marked;
  std::int64_t _solid_total = 0;
  bool _started = false;
  bool _done = false;
};

} // namespace kasdor
