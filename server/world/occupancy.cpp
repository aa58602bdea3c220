#include "server/world/occupancy.hpp"

#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

OccupancyMap Occupancy::build_occupied_tiles(const MapInstance& instance) {
  OccupancyMap occupied;
  occupied.reserve(instance.players.size() + instance.monsters.size() + instance.npcs.size());
  for (const auto& [peer, connection] : instance.players) {
    if (!connection || !connection->session)
      continue;
    occupied[MovementSystem::world_to_tile(connection->session->position)] =
        connection->session->entity_id;
  }
  for (const auto& [id, monster] : instance.monsters) {
    occupied[MovementSystem::world_to_tile(monster->position)] = id;
  }
  for (const auto& [id, npc] : instance.npcs) {
    occupied[MovementSystem::world_to_tile(npc->position)] = id;
  }
  return occupied;
}

std::vector<Vector2> Occupancy::find_path_dynamic(Vector2 from_pos, Vector2 to_pos,
                                                  MorkaAStarGrid2D& grid,
                                                  const OccupancyMap& occupied_tiles,
                                                  std::int64_t self_id) {
  std::vector<Vector2> path =
      MovementSystem::find_path(from_pos, to_pos, &grid, occupied_tiles, self_id);
  if (path.size() <= 1)
    path = MovementSystem::find_path(from_pos, to_pos, &grid);
  if (path.size() > 1)
    path.erase(path.begin());
  return path;
}

} // namespace kasdor
