/*
 * Turns world positions into tiles and back, times steps, and keeps the pathfinding grid's region
 * and solid flags in step with map data. Calls that take a grid fall back to the one shared
 * `active_grid` when given null, so callers that omit it all work on the same flags. Setting up a
 * floor runs in order: fix the region from the tile layers, mark solid cells, then free the tiles
 * under transition triggers. A path search lends the grid a few temporary flags, runs, and puts
 * them back before returning tile centres.
 */
#include "shared/systems/movement_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/log.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/tile_layer.hpp"
#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

namespace {

// Far outside any region, yet far enough from the int limits that +-1 never wraps.
constexpr double TILE_LIMIT = 1 << 30;

// Floors instead of truncating, so a position just left of zero lands in tile -1 and not in tile
// 0. Infinities pass through the floor unchanged and are then clamped to plus or minus 2^30.
std::int32_t to_tile_axis(double world) {
  const double t = std::floor(world / TileGridConfig::TILE_SIZE);
  // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp would hand
  // NaN on to the integer cast, which is undefined.
  if (std::isnan(t))
    return static_cast<std::int32_t>(-TILE_LIMIT);
  return static_cast<std::int32_t>(std::clamp(t, -TILE_LIMIT, TILE_LIMIT));
}

Vector2i to_tile(double x, double y) { return Vector2i{to_tile_axis(x), to_tile_axis(y)}; }

} // namespace

MovementSystem& MovementSystem::instance() {
  // Built on the first call and kept until the program ends; the language makes this first
  // construction happen once even with several threads. It starts with the default region, so
  // `active_grid` is usable before any map is loaded.
  static MovementSystem system{new_grid()};
  return system;
}

// The reference may be to the shared active grid, so writes through it are seen by every later
// call that passes no grid.
MorkaAStarGrid2D& MovementSystem::grid_or_active(MorkaAStarGrid2D* grid) {
  return grid != nullptr ? *grid : instance().active_grid;
}

const MorkaAStarGrid2D& MovementSystem::grid_or_active(const MorkaAStarGrid2D* grid) {
  return grid != nullptr ? *grid : instance().active_grid;
}

Vector2i MovementSystem::world_to_tile(Vector2 p) { return to_tile(p.x, p.y); }

// The product is computed in double and narrowed to float at the end, so large tile indices lose
// no precision midway.
Vector2 MovementSystem::tile_to_world_center(Vector2i t) {
  return Vector2{static_cast<float>(static_cast<double>(t.x) * TileGridConfig::TILE_SIZE +
                                    TileGridConfig::TILE_SIZE / 2),
                 static_cast<float>(static_cast<double>(t.y) * TileGridConfig::TILE_SIZE +
                                    TileGridConfig::TILE_SIZE / 2)};
}

Vector2 MovementSystem::snap_to_tile_center(Vector2 p) {
  return tile_to_world_center(world_to_tile(p));
}

// Compares tiles, not raw positions: two points in one tile are at range 0 however far apart they
// stand inside it. Tiles (0, 0) and (3, -2) give max(3, 2) = 3, so range 3 accepts and range 2
// refuses. A negative range refuses everything.
bool MovementSystem::is_within_tile_range(Vector2 a, Vector2 b, std::int64_t range_tiles) {
  const Vector2i ta = world_to_tile(a);
  const Vector2i tb = world_to_tile(b);
  // Widened to 64 bits before subtracting: clamped tiles at 2^30 and -2^30 differ by 2^31, which
  // does not fit in 32 bits.
  const std::int64_t dx = std::abs(static_cast<std::int64_t>(ta.x) - tb.x);
  const std::int64_t dy = std::abs(static_cast<std::int64_t>(ta.y) - tb.y);
  return std::max(dx, dy) <= range_tiles;
}

double MovementSystem::distance(Vector2 a, Vector2 b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// From (0, 0) to (30, 40) the distance is 50, so speed 100 gives 0.5 seconds. Speed 0 or a
// negative speed counts as 1 and gives 50 seconds, so there is no division by zero.
double MovementSystem::get_step_duration(Vector2 from, Vector2 to, double speed) {
  // A NaN speed must not slip past the floor of 1.
  const double s = std::isnan(speed) ? 1.0 : std::max(speed, 1.0);
  return distance(from, to) / s;
}

MorkaAStarGrid2D MovementSystem::new_grid() {
  MorkaAStarGrid2D grid;
  grid.cell_size = TileGridConfig::TILE_SIZE;
  // Covers tiles -50 to 49 on both axes; the far edge, 50, is already out of bounds.
  grid.set_region(Rect2i{{-50, -50}, {100, 100}});
  return grid;
}

void MovementSystem::configure_region(Rect2i region, MorkaAStarGrid2D* grid) {
  grid_or_active(grid).set_region(region);
}

void MovementSystem::set_solid(Vector2i tile, MorkaAStarGrid2D* grid) {
  grid_or_active(grid).set_point_solid(tile, true);
}

void MovementSystem::set_walkable(Vector2i tile, MorkaAStarGrid2D* grid) {
  grid_or_active(grid).set_point_solid(tile, false);
}

// If both tiles are the same, the second write wins and the tile ends up walkable. With different
// tiles, the order means there is no moment at which neither is held.
void MovementSystem::reservar_passo(Vector2i tile_atual, Vector2i proximo_tile,
                                    MorkaAStarGrid2D* grid) {
  MorkaAStarGrid2D& g = grid_or_active(grid);
  g.set_point_solid(proximo_tile, true);
  g.set_point_solid(tile_atual, false);
}

bool MovementSystem::is_tile_in_bounds(Vector2i tile, const MorkaAStarGrid2D* grid) {
  return grid_or_active(grid).is_in_bounds(tile);
}

bool MovementSystem::is_tile_walkable(Vector2i tile, const MorkaAStarGrid2D* grid) {
  return grid_or_active(grid).is_walkable(tile);
}

bool MovementSystem::is_tile_solid(Vector2i tile, const MorkaAStarGrid2D* grid) {
  return grid_or_active(grid).is_point_solid(tile);
}

namespace {

// Runs a search with its start and goal tiles counted as free (whatever they hold), and gives
// its tiles as tile centres.
template <class Search>
std::vector<Vector2> search_between(MorkaAStarGrid2D& g, Vector2i from, Vector2i to,
                                    Search&& search) {
  // These two fields stay set on the grid after the search; the solid flags below are the part
  // that is restored.
  g.start_tile = from;
  g.goal_tile = to;
  // Both flags are read before either is cleared. When start and goal are the same tile, reading
  // the second one later would see the cleared value and lose a wall.
  const bool from_solid = g.is_point_solid(from);
  const bool to_solid = g.is_point_solid(to);
  g.set_point_solid(from, false);
  g.set_point_solid(to, false);
  // Runs while both ends are free, and must finish here: once the flags are put back, a solid goal
  // would block the search again.
  const std::vector<Vector2i> tiles = search();
  g.set_point_solid(to, to_solid);
  g.set_point_solid(from, from_solid);
  std::vector<Vector2> path;
  path.reserve(tiles.size());
  for (const Vector2i& t : tiles)
    path.push_back(MovementSystem::tile_to_world_center(t));
  return path;
}

} // namespace

std::vector<Vector2> MovementSystem::find_path(Vector2 from_pos, Vector2 to_pos,
                                               MorkaAStarGrid2D* grid,
                                               const OccupancyMap& blocked_tiles,
                                               std::int64_t ignore_id) {
  MorkaAStarGrid2D& g = grid_or_active(grid);
  const Vector2i from = world_to_tile(from_pos);
  const Vector2i to = world_to_tile(to_pos);
  // Checked before anything is written, so an early return leaves no flags to undo.
  if (!g.is_in_bounds(from) || !g.is_in_bounds(to))
    return {};

  // Map keys are unique, so each tile is overlaid at most once. The list is kept between
  // searches: a crowded floor overlays thousands of tiles per search.
  static thread_local std::vector<std::pair<Vector2i, bool>> overlaid;
  overlaid.clear();
  for (const auto& [tile, occupant] : blocked_tiles) {
    // The two ends are skipped because `search_between` frees and restores them itself.
    if (tile == from || tile == to)
      continue;
    // An entry equal to OCCUPANT_FLAG names no particular holder, so it blocks even when
    // `ignore_id` happens to have the same value.
    if (occupant != OCCUPANT_FLAG && occupant == ignore_id)
      continue;
    if (!g.is_in_bounds(tile))
      continue;
    // The old flag is saved before being overwritten. A wall that also holds an occupant goes back
    // to solid afterwards, and a plain floor tile goes back to free.
    overlaid.emplace_back(tile, g.is_point_solid(tile));
    g.set_point_solid(tile, true);
  }
  std::vector<Vector2> path = search_between(g, from, to, [&] { return g.search(from, to); });
  for (const auto& [tile, was_solid] : overlaid)
    g.set_point_solid(tile, was_solid);
  return path;
}

std::vector<Vector2> MovementSystem::find_path(Vector2 from_pos, Vector2 to_pos,
                                               MorkaAStarGrid2D* grid,
                                               const OccupancyGrid& occupants,
                                               std::int64_t ignore_id, bool* met_occupant) {
  MorkaAStarGrid2D& g = grid_or_active(grid);
  // Cleared first, so the out-of-bounds return below reports that no occupant was met.
  if (met_occupant)
    *met_occupant = false;
  // `cells()` is passed to the search without a region of its own, so its layout has to match the
  // grid's exactly. With differing regions the same index would mean different tiles.
  if (!(occupants.region() == g.region())) {
    // Not laid out as this grid: searched as a map (and reported as met, to be safe).
    if (met_occupant)
      *met_occupant = true;
    return find_path(from_pos, to_pos, &g, occupants.to_map(), ignore_id);
  }
  const Vector2i from = world_to_tile(from_pos);
  const Vector2i to = world_to_tile(to_pos);
  if (!g.is_in_bounds(from) || !g.is_in_bounds(to))
    return {};
  std::vector<Vector2> path =
      search_between(g, from, to, [&] { return g.search(from, to, occupants.cells(), ignore_id); });
  // Describes the latest search on this grid, so it is read before another one can run on it.
  if (met_occupant)
    *met_occupant = g.last_search_met_occupant();
  return path;
}

// Works in world units first, because layers may have different cell sizes, and converts the joint
// bounds to tiles at the end. Bounds from tile 0 to tile 100 give a start of -10 and a width of
// 110 - (-10) = 120. With no usable layer the bounds stay at zero, giving a 20 x 20 region at
// (-10, -10).
Rect2i MovementSystem::build_region_from_tilemaps(std::span<const TileLayer* const> layers,
                                                  MorkaAStarGrid2D* grid) {
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (const TileLayer* layer : layers) {
    if (layer == nullptr)
      continue;
    const Rect2i used = layer->used_rect();
    const double l = static_cast<double>(used.position.x) * layer->cell_size.x;
    const double t = static_cast<double>(used.position.y) * layer->cell_size.y;
    const double r = l + static_cast<double>(used.size.x) * layer->cell_size.x;
    const double b = t + static_cast<double>(used.size.y) * layer->cell_size.y;
    // The first layer sets the bounds outright. Merging it with the initial zeros would stretch
    // the region to the world origin for a map that lies far from it.
    if (!any) {
      left = l, top = t, right = r, bottom = b;
      any = true;
    } else {
      left = std::min(left, l), top = std::min(top, t);
      right = std::max(right, r), bottom = std::max(bottom, b);
    }
  }
  // Low edges round down and high edges round up, so a partly covered tile is included: edges at
  // 2.5 tiles become 2 on the low side and 3 on the high side.
  const auto tiles = [](double v, bool up) {
    const double t =
        up ? std::ceil(v / TileGridConfig::TILE_SIZE) : std::floor(v / TileGridConfig::TILE_SIZE);
    return static_cast<std::int64_t>(std::clamp(t, -TILE_LIMIT, TILE_LIMIT));
  };
  const std::int64_t x0 = tiles(left, false) - REGION_MARGIN_TILES;
  const std::int64_t y0 = tiles(top, false) - REGION_MARGIN_TILES;
  // Kept in 64 bits until capped, since two clamped edges can lie more than 2^31 tiles apart.
  std::int64_t w = tiles(right, true) + REGION_MARGIN_TILES - x0;
  std::int64_t h = tiles(bottom, true) + REGION_MARGIN_TILES - y0;
  if (w > MAX_REGION_SIDE_TILES || h > MAX_REGION_SIDE_TILES) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "MovementSystem: região de pathfinding calculada (%lldx%lld tiles) excede o teto "
                  "de segurança (%dx%d) -- provável tile perdido bem fora dos limites do mapa em "
                  "uma das camadas passadas. Truncando pra evitar uma alocação nativa gigante.",
                  static_cast<long long>(w), static_cast<long long>(h), MAX_REGION_SIDE_TILES,
                  MAX_REGION_SIDE_TILES);
    Log::warn(line);
    // The origin stays put, so the cap cuts tiles from the right and bottom.
    w = std::min<std::int64_t>(w, MAX_REGION_SIDE_TILES);
    h = std::min<std::int64_t>(h, MAX_REGION_SIDE_TILES);
  }
  const Rect2i region{{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)},
                      {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)}};
  configure_region(region, grid);
  return region;
}

// Using the centre keeps the result away from cell borders. With cells half a tile wide, cells 4
// and 5 have centres at 2.25 and 2.75 tiles and share tile 2. With cells two tiles wide, cell 3
// covers tiles 6 and 7 but yields just tile 7.
Vector2i MovementSystem::cell_to_tile(const TileLayer& layer, Vector2i cell) {
  return to_tile(static_cast<double>(cell.x) * layer.cell_size.x + layer.cell_size.x / 2.0,
                 static_cast<double>(cell.y) * layer.cell_size.y + layer.cell_size.y / 2.0);
}

std::int64_t MovementSystem::register_solid_tiles_from_tilemap(const TileLayer& layer,
                                                               MorkaAStarGrid2D* grid) {
  TileCoordSet marcados;
  const std::vector<Vector2i> cells = layer.used_cells();
  return register_solid_cells(layer, cells, grid, marcados);
}

// `marcados` collects in-bounds tiles across calls, and the result is its total size, not what
// this call added: a set of 5 given three cells on distinct in-bounds tiles, one of them known,
// returns 7.
std::int64_t MovementSystem::register_solid_cells(const TileLayer& layer,
                                                  std::span<const Vector2i> cells,
                                                  MorkaAStarGrid2D* grid, TileCoordSet& marcados) {
  MorkaAStarGrid2D& g = grid_or_active(grid);
  for (const Vector2i& cell : cells) {
    const Vector2i tile = cell_to_tile(layer, cell);
    if (!g.is_in_bounds(tile))
      continue;
    // A tile already in the set is not written again, so one freed between two calls sharing the
    // set stays free.
    if (marcados.insert(tile).second)
      g.set_point_solid(tile, true);
  }
  return static_cast<std::int64_t>(marcados.size());
}

// Applies no bounds check, so the set may hold tiles outside the grid's region.
TileCoordSet MovementSystem::get_protection_cells_from_tilemap(const TileLayer& layer) {
  TileCoordSet tiles;
  for (const TileLayerCell& c : layer.cells)
    tiles.insert(cell_to_tile(layer, c.cell));
  return tiles;
}

// Belongs after the solid tiles are registered; marking them later would close the freed tiles
// again. Walls under a trigger are freed too.
void MovementSystem::unblock_map_transition_triggers(const TilemapGridMap& map_root,
                                                     MorkaAStarGrid2D* grid) {
  MorkaAStarGrid2D& g = grid_or_active(grid);
  const Rect2i region = g.region();
  for (const TriggerArea& area : map_root.triggers) {
    if (!area.transition_id.has_value())
      continue;
    for (const RectShape& shape : area.shapes) {
      // The offset is added to the area's position to get the rectangle's centre, which is why
      // half the size is taken off and added on each side.
      const double cx = static_cast<double>(area.position.x) + shape.offset.x;
      const double cy = static_cast<double>(area.position.y) + shape.offset.y;
      const double hx = shape.size.x / 2.0;
      const double hy = shape.size.y / 2.0;
      // The 1-unit inset keeps a rectangle ending on a tile border from freeing the next tile.
      const Vector2i a = to_tile(cx - hx + 1.0, cy - hy + 1.0);
      const Vector2i b = to_tile(cx + hx - 1.0, cy + hy - 1.0);
      // Only tiles inside the region can change, so the walk is clipped to it.
      const std::int64_t x0 = std::max<std::int64_t>(a.x, region.position.x);
      const std::int64_t y0 = std::max<std::int64_t>(a.y, region.position.y);
      // The last tile is inclusive, hence the -1: a region starting at -50 with size 100 ends at
      // 49. A rectangle wholly outside the region leaves the end below the start, and the loops do
      // not run.
      const std::int64_t x1 = std::min<std::int64_t>(
          b.x, static_cast<std::int64_t>(region.position.x) + region.size.x - 1);
      const std::int64_t y1 = std::min<std::int64_t>(
          b.y, static_cast<std::int64_t>(region.position.y) + region.size.y - 1);
      for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
          g.set_point_solid(Vector2i{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)},
                            false);
        }
      }
    }
  }
}

} // namespace kasdor
