#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/data/tile_types.hpp"
#include "shared/systems/occupancy_grid.hpp"

namespace kasdor {

// The movement grid: a region of tiles with one solid flag each, 8-way steps that never cut a
// corner, octile step costs and an estimate that prefers paths near the straight start-goal
// line. Every grid of the program is of this class (made by MovementSystem::new_grid).
class MorkaAStarGrid2D {
public:
  MorkaAStarGrid2D();

  // Sets the region and clears every solid flag. A negative size counts as 0.
  void set_region(Rect2i region);
  const Rect2i& region() const { return _region; }
  double cell_size; // world units per cell side: TileGridConfig::TILE_SIZE

  bool is_in_bounds(Vector2i tile) const { return _region.has_point(tile); }
  // Out of bounds reads as not solid.
  bool is_point_solid(Vector2i tile) const;
  // Out of bounds is ignored.
  void set_point_solid(Vector2i tile, bool solid);
  // In bounds and not solid.
  bool is_walkable(Vector2i tile) const;
  std::size_t solid_count() const;

  // The ends of the search under way; the estimate reads them.
  Vector2i start_tile;
  Vector2i goal_tile;

  static double octile(Vector2i a, Vector2i b);
  // octile(t, goal) + 0.001 * distance-like term from the start-goal line.
  double estimate(Vector2i tile) const;

  // A* from `from` to `to` on the present flags: the tiles from origin to destination
  // inclusive, one tile when they are equal, empty when unreachable or out of bounds.
  std::vector<Vector2i> search(Vector2i from, Vector2i to);
  // The same with occupants: one per tile of the region, row by row (OccupancyGrid::cells()),
  // OccupancyGrid::FREE for none. An occupied tile other than the two ends counts as solid
  // unless ignore_id holds it (OCCUPANT_FLAG always blocks).
  std::vector<Vector2i> search(Vector2i from, Vector2i to, const std::int64_t* occupants,
                               std::int64_t ignore_id);
  // Whether the last search was refused a tile by an occupant (not by a wall).
  bool last_search_met_occupant() const { return _met_occupant; }

  // Bytes held by the flags and the search records (benchmarks report it).
  std::size_t memory_bytes() const;

  // Searches run on this grid so far (benchmarks report it).
  std::uint64_t search_count() const { return _search_count; }

  // Tiles each end's pocket test may flood before the full search runs anyway.
  static constexpr std::size_t POCKET_LIMIT = 256;
  // Whether searches skip the full A* when a pocket test proves the goal unreachable, and
  // reuse their buffers. The answers are the same either way; tests and benchmarks compare.
  static void set_fast_path(bool enabled) { _fast_path = enabled; }
  static bool fast_path() { return _fast_path; }

private:
  struct Node {
    double g = 0.0;
    std::int32_t parent = -1;
    std::uint32_t stamp = 0; // 2*search for seen, 2*search+1 for closed
  };
  struct OpenEntry {
    double f;
    double h;
    std::uint32_t index;
  };

  std::size_t index_of(Vector2i tile) const;
  Vector2i tile_at(std::size_t index) const;
  // True when a bounded flood from either end closes without meeting the other one.
  bool walled_apart(std::uint32_t start, std::uint32_t goal);
  // Solid, or held by an occupant the search under way may not pass.
  bool closed_to_search(std::size_t index) {
    if (_solid[index] != 0)
      return true;
    if (_occupants == nullptr || index == _search_start || index == _search_goal)
      return false;
    const std::int64_t o = _occupants[index];
    if (o == OccupancyGrid::FREE || (o != OCCUPANT_FLAG && o == _ignore_id))
      return false;
    _met_occupant = true;
    return true;
  }

  static inline bool _fast_path = true;

  // The occupants of the search under way (none for a walls-only search).
  const std::int64_t* _occupants = nullptr;
  std::int64_t _ignore_id = -1;
  std::size_t _search_start = 0;
  std::size_t _search_goal = 0;
  bool _met_occupant = false;

  Rect2i _region;
  std::vector<std::uint8_t> _solid;
  // Search records, one per tile, allocated at the first search and kept for the next ones.
  std::vector<Node> _nodes;
  std::uint32_t _search_id = 0;
  std::size_t _heap_capacity_bytes = 0;
  std::uint64_t _search_count = 0;
  std::vector<OpenEntry> _open; // kept between searches
  // Pocket test: one mark per tile (2*flood for the start's side, 2*flood+1 for the goal's).
  std::vector<std::uint32_t> _flood_marks;
  std::uint32_t _flood_id = 0;
  std::vector<std::uint32_t> _flood_queue[2];
};

} // namespace kasdor
