#pragma once

#include <cstdint>
#include <vector>

#include "shared/data/tile_types.hpp"

namespace kasdor {

// Who stands on which tile of one floor, as one cell per tile of the floor's movement grid,
// indexed as that grid is: the path search asks it for each tile it expands instead of
// overlaying blockers on the grid. It holds what an OccupancyMap holds (tile -> occupant, the
// last entry of a shared tile wins); tiles outside the region are kept aside, so nothing is
// lost. Clearing touches only the cells that were written.
class OccupancyGrid {
public:
  // A free cell.
  static constexpr std::int64_t FREE = OCCUPANT_FLAG + 1;

  // Sizes the grid to the region and frees every cell.
  void reset(Rect2i region);
  const Rect2i& region() const { return _region; }
  // Frees every cell.
  void clear();

  // The occupant of the tile, nullptr when free.
  const std::int64_t* find(Vector2i tile) const;
  // The tile's occupant becomes `occupant` (an entity id or OCCUPANT_FLAG).
  void set(Vector2i tile, std::int64_t occupant);

  // One occupant or FREE per tile of the region, row by row.
  const std::int64_t* cells() const { return _cells.data(); }
  // The same as a map (copies for rules that take one).
  OccupancyMap to_map() const;

private:
  bool index_of(Vector2i tile, std::size_t& index) const;

  Rect2i _region;
  std::vector<std::int64_t> _cells;
  std::vector<std::uint32_t> _written;
  OccupancyMap _outside;
};

} // namespace kasdor
