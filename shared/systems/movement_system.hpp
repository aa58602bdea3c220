#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/variant.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"
#include "shared/systems/occupancy_grid.hpp"

namespace kasdor {

struct TileLayer;
struct TilemapGridMap;

// Tile conversions, step timing and the grid operations shared by client and server. Every
// grid operation takes an optional grid; without one it works on the active grid (the
// client's grid of the floor it shows).
class MovementSystem {
public:
  static constexpr std::int32_t MAX_REGION_SIDE_TILES = 2000;
  static constexpr std::int32_t REGION_MARGIN_TILES = 10;

  static MovementSystem& instance();
  MorkaAStarGrid2D active_grid;

  // Rounds toward minus infinity; a non-finite or absurd coordinate gives a tile far outside
  // any region instead of an undefined conversion.
  static Vector2i world_to_tile(Vector2 world_pos);
  static Vector2 tile_to_world_center(Vector2i tile);
  static Vector2 snap_to_tile_center(Vector2 world_pos);
  // Chebyshev distance of the two positions' tiles is at most range_tiles.
  static bool is_within_tile_range(Vector2 a, Vector2 b, std::int64_t range_tiles);
  static double distance(Vector2 a, Vector2 b);
  // Seconds: straight-line distance / max(speed, 1).
  static double get_step_duration(Vector2 from, Vector2 to, double speed);

  // A region of (-50, -50) and 100 x 100 tiles, nothing solid.
  static MorkaAStarGrid2D new_grid();
  static void configure_region(Rect2i region, MorkaAStarGrid2D* grid = nullptr);
  static void set_solid(Vector2i tile, MorkaAStarGrid2D* grid = nullptr);
  static void set_walkable(Vector2i tile, MorkaAStarGrid2D* grid = nullptr);
  // Marks the next tile solid, then the present one walkable.
  static void reservar_passo(Vector2i tile_atual, Vector2i proximo_tile,
                             MorkaAStarGrid2D* grid = nullptr);
  static bool is_tile_in_bounds(Vector2i tile, const MorkaAStarGrid2D* grid = nullptr);
  static bool is_tile_walkable(Vector2i tile, const MorkaAStarGrid2D* grid = nullptr);
  static bool is_tile_solid(Vector2i tile, const MorkaAStarGrid2D* grid = nullptr);

  // Tile centres from the origin's tile to the destination's tile, both included; empty when
  // either is out of bounds or no route exists. Blocked tiles (other than the two ends) count
  // as solid for this search only, except those held by ignore_id; the ends count as free.
  // The grid is exactly as before when it returns.
  static std::vector<Vector2> find_path(Vector2 from_pos, Vector2 to_pos,
                                        MorkaAStarGrid2D* grid = nullptr,
                                        const OccupancyMap& blocked_tiles = {},
                                        std::int64_t ignore_id = -1);
  // The same with the occupants of a floor as a grid of the grid's own region: asked per tile
  // the search expands, the grid's flags are not touched. met_occupant (when given) tells
  // whether any occupant refused the search a tile: when none did, the walls alone give the
  // same answer.
  static std::vector<Vector2> find_path(Vector2 from_pos, Vector2 to_pos, MorkaAStarGrid2D* grid,
                                        const OccupancyGrid& occupants, std::int64_t ignore_id,
                                        bool* met_occupant = nullptr);

  // Sets the region from the layers' used areas, grown by 10 tiles and capped at 2000 tiles a
  // side (with a warning); every tile walkable. Returns the region.
  static Rect2i build_region_from_tilemaps(std::span<const TileLayer* const> layers,
                                           MorkaAStarGrid2D* grid = nullptr);
  // Marks the tile under every used cell solid; the number of distinct tiles marked.
  static std::int64_t register_solid_tiles_from_tilemap(const TileLayer& layer,
                                                        MorkaAStarGrid2D* grid = nullptr);
  // Marks the given cells' tiles solid, each once across calls sharing `marcados`; returns
  // the size of `marcados`.
  static std::int64_t register_solid_cells(const TileLayer& layer, std::span<const Vector2i> cells,
                                           MorkaAStarGrid2D* grid, TileCoordSet& marcados);
  // The tiles under the layer's used cells.
  static TileCoordSet get_protection_cells_from_tilemap(const TileLayer& layer);
  // Frees the tiles under every rectangle of every transition trigger of the scene.
  static void unblock_map_transition_triggers(const TilemapGridMap& map_root,
                                              MorkaAStarGrid2D* grid = nullptr);

  // The tile that holds a layer cell's centre.
  static Vector2i cell_to_tile(const TileLayer& layer, Vector2i cell);

private:
  static MorkaAStarGrid2D& grid_or_active(MorkaAStarGrid2D* grid);
  static const MorkaAStarGrid2D& grid_or_active(const MorkaAStarGrid2D* grid);
};

} // namespace kasdor
