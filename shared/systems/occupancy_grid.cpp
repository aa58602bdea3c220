/*
 * Keeps tile occupants in a flat row-by-row array for the region and in a side map for tiles
 * beyond it; index_of decides which of the two find and set use. Written cells are also listed, so
 * clear frees just those and to_map rebuilds a map without scanning the whole region.
 */
#include "shared/systems/occupancy_grid.hpp"

#include <algorithm>

namespace kasdor {

void OccupancyGrid::reset(Rect2i region) {
  // A negative size would turn into a huge cell count in the cast below.
  region.size.x = std::max(region.size.x, 0);
  region.size.y = std::max(region.size.y, 0);
  _region = region;
  _cells.assign(static_cast<std::size_t>(region.size.x) * static_cast<std::size_t>(region.size.y),
                FREE);
  _written.clear();
  _outside.clear();
}

void OccupancyGrid::clear() {
  for (std::uint32_t i : _written)
    _cells[i] = FREE;
  _written.clear();
  _outside.clear();
}

bool OccupancyGrid::index_of(Vector2i tile, std::size_t& index) const {
  if (!_region.has_point(tile))
    return false;
  // With region position (10, 20) and size 5x4, tile (12, 21) gives 1 * 5 + 2 = 7. Subtracting in
  // 64 bits keeps distant coordinates from overflowing.
  index = static_cast<std::size_t>(static_cast<std::int64_t>(tile.y) - _region.position.y) *
              static_cast<std::size_t>(_region.size.x) +
          static_cast<std::size_t>(static_cast<std::int64_t>(tile.x) - _region.position.x);
  return true;
}

const std::int64_t* OccupancyGrid::find(Vector2i tile) const {
  std::size_t i = 0;
  if (index_of(tile, i))
    return _cells[i] == FREE ? nullptr : &_cells[i];
  auto it = _outside.find(tile);
  return it == _outside.end() ? nullptr : &it->second;
}

void OccupancyGrid::set(Vector2i tile, std::int64_t occupant) {
  std::size_t i = 0;
  if (!index_of(tile, i)) {
    _outside[tile] = occupant;
    return;
  }
  // Listed only on leaving FREE, so replacing an occupant adds no second entry.
  if (_cells[i] == FREE)
    _written.push_back(static_cast<std::uint32_t>(i));
  _cells[i] = occupant;
}

OccupancyMap OccupancyGrid::to_map() const {
  OccupancyMap out = _outside;
  const auto w = static_cast<std::size_t>(_region.size.x);
  for (std::uint32_t i : _written) {
    if (_cells[i] == FREE)
      continue;
    // Reverses index_of: with width 5, index 7 is column 2, row 1.
    const Vector2i tile{
        static_cast<std::int32_t>(_region.position.x + static_cast<std::int64_t>(i % w)),
        static_cast<std::int32_t>(_region.position.y + static_cast<std::int64_t>(i / w))};
    out[tile] = _cells[i];
  }
  return out;
}

} // namespace kasdor
