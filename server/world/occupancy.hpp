#pragma once

#include <cstdint>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/systems/occupancy_grid.hpp"

namespace kasdor {

class MorkaAStarGrid2D;
struct MapInstance;

// Who stands on which tile of a floor, and walks that go around them.
class Occupancy {
public:
  // A walk's path is recomputed at least this often, a player's or a monster's; a move request
  // sets the first recomputation.
  static constexpr std::int64_t PATH_RECALC_INTERVAL_MS = 500;

  // Players (live and ghosts), then monsters, then NPCs; a later entry wins a shared tile.
  static OccupancyMap build_occupied_tiles(const MapInstance& instance);
  // The same into the floor's own grid, laid out as its movement grid: what the floor's tick
  // shares between its turns (each step then claims the tile it enters). Frees only what the
  // last lay-out wrote.
  static OccupancyGrid& lay_out(MapInstance& instance);
  // Around other entities when possible, else through them (the walker then waits). Next
  // point first; empty when unreachable. Never ends on a tile solid on the grid: a solid goal
  // gives the path up to the tile before it (the own tile alone when that is the start).
  static std::vector<Vector2> find_path_dynamic(Vector2 from_pos, Vector2 to_pos,
                                                MorkaAStarGrid2D& grid,
                                                const OccupancyMap& occupied_tiles,
                                                std::int64_t self_id);
  // The same over the floor's occupancy grid. The walls-only search runs only when an occupant
  // refused the first search a tile: otherwise it would find exactly what the first one found.
  static std::vector<Vector2> find_path_dynamic(Vector2 from_pos, Vector2 to_pos,
                                                MorkaAStarGrid2D& grid,
                                                const OccupancyGrid& occupied_tiles,
                                                std::int64_t self_id);
};

} // namespace kasdor
