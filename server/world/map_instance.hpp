#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/insertion_map.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

struct ServerMonster;
struct ServerNpc;
struct GroundItemBag;
struct ClientConnection;

// One floor and everything on it. Monsters, NPCs and bags are keyed by entity id in the order
// they came; players by PEER id in their order of arrival on the floor, ghosts included.
struct MapInstance {
  std::string floor_id;
  std::string map_name;
  std::int64_t z_level = 0;
  std::string scene_path;
  MorkaAStarGrid2D movement_grid = MovementSystem::new_grid();
  // Who stands where during this floor's tick, laid out as movement_grid (Occupancy::lay_out).
  OccupancyGrid occupancy;
  InsertionMap<std::int64_t, std::shared_ptr<ServerMonster>> monsters;
  InsertionMap<std::int64_t, std::shared_ptr<ServerNpc>> npcs;
  InsertionMap<std::int64_t, std::shared_ptr<GroundItemBag>> ground_items;
  InsertionMap<int, std::shared_ptr<ClientConnection>> players;
  TileCoordSet protection_tiles;
  TileCoordSet training_room_tiles;
  std::optional<std::int64_t> _last_budget_warning_ms; // the last over-budget warning

  bool is_protection_zone(Vector2i tile) const { return protection_tiles.count(tile) != 0; }
  bool is_training_room(Vector2i tile) const { return training_room_tiles.count(tile) != 0; }
};

} // namespace kasdor
