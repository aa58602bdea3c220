/*
 * Marks a scene's solid tiles in the grid in slices, so that the work can stop at a time budget
 * and go on in the next call. start() sets the region and resets the cursor made of _layer and
 * _next_cell, and run_frame() moves that cursor until every layer is registered.
 */
#include "shared/systems/floor_grid_builder.hpp"

#include <algorithm>
#include <span>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "shared/data/tilemap_grid_map.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

FloorGridBuilder::FloorGridBuilder(const TilemapGridMap& scene, MorkaAStarGrid2D& grid)
    : _scene(scene), _grid(grid) {}

bool FloorGridBuilder::start() {
  _layers = _scene.solid_layers();
  if (_layers.empty()) {
    Log::error(_scene.map_label +
               ": nenhuma camada de TileMap válida foi encontrada para construir o pathfinding.");
    return false;
  }
  // The ground layer is added to this copy only: it counts for the region, but run_frame walks
  // _layers.
  std::vector<const TileLayer*> region_layers = _layers;
  if (const TileLayer* ground = _scene.find_layer(TilemapGridMap::GROUND_LAYER)) {
    region_layers.push_back(ground);
  }
  MovementSystem::build_region_from_tilemaps(region_layers, &_grid);
  _layer = 0;
  _next_cell = 0;
  _cells = _layers.front()->used_cells();
  _marked.clear();
  _solid_total = 0;
  _started = true;
  _done = false;
  return true;
}

bool FloorGridBuilder::run_frame() {
  if (_done)
    return true;
  // Before start() there are no layers, so the loop would be skipped and an unbuilt grid reported
  // as done.
  if (!_started)
    return false;
  const std::int64_t frame_start = Clock::now_usec();
  while (_layer < _layers.size()) {
    // A layer of 2500 cells goes in slices of 1000, 1000 and 500; an empty layer gives 0 and is
    // passed at once.
    const std::size_t n = std::min(GRID_BUILD_SLICE, _cells.size() - _next_cell);
    MovementSystem::register_solid_cells(*_layers[_layer],
                                         std::span<const Vector2i>(_cells).subspan(_next_cell, n),
                                         &_grid, _marked);
    _next_cell += n;
    if (_next_cell >= _cells.size()) {
      _solid_total += static_cast<std::int64_t>(_marked.size());
      _marked.clear();
      ++_layer;
      _next_cell = 0;
      _cells = _layer < _layers.size() ? _layers[_layer]->used_cells() : std::vector<Vector2i>{};
    }
    // The clock is looked at after each slice, so one slice may run past the budget.
    if (_layer < _layers.size() && Clock::now_usec() - frame_start > GRID_BUILD_BUDGET_USEC) {
      return false;
    }
  }
  // The triggers are freed last, since a layer registered afterwards could block them again.
  MovementSystem::unblock_map_transition_triggers(_scene, &_grid);
  Log::debug("Grid Morka: AStar reconstruído para " + _scene.map_label + " (" +
             std::to_string(_solid_total) + " tiles sólidos).");
  _done = true;
  return true;
}

bool FloorGridBuilder::run_to_end() {
  if (!start())
    return false;
  while (!_done) {
    // False only means that the budget ran out, so the next round continues from the cursor.
    if (!run_frame())
      continue;
  }
  return true;
}

} // namespace kasdor
