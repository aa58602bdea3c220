#include "server/world/occupancy.hpp"

#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {

namespace {

// Every body that holds its tile, in the order whose last entry wins a shared tile: players,
// monsters, NPCs.
template <class F> void each_occupant(const MapInstance& instance, F&& f) {
  for (const auto& [peer, connection] : instance.players) {
    if (!connection || !connection->session)
      continue;
    f(MovementSystem::world_to_tile(connection->session->position), connection->session->entity_id);
  }
  for (const auto& [id, monster] : instance.monsters)
    f(MovementSystem::world_to_tile(monster->position), id);
  for (const auto& [id, npc] : instance.npcs)
    f(MovementSystem::world_to_tile(npc->position), id);
}

} // namespace

OccupancyMap Occupancy::build_occupied_tiles(const MapInstance& instance) {
  OccupancyMap occupied;
  occupied.reserve(instance.players.size() + instance.monsters.size() + instance.npcs.size());
  each_occupant(instance, [&](Vector2i tile, std::int64_t id) { occupied[tile] = id; });
  return occupied;
}

namespace {

// The walk from a search's result: never ending on a wall, the start dropped.
std::vector<Vector2> walk_from(std::vector<Vector2> path, MorkaAStarGrid2D& grid) {
  if (path.empty())
    return path;
  // The search may end on a wall (it clears its goal's flag); the walk stops before it. Only
  // the two ends can be solid, so what is left past the start is walkable ground.
  const bool goal_solid =
      MovementSystem::is_tile_solid(MovementSystem::world_to_tile(path.back()), &grid);
  if (goal_solid)
    path.pop_back();
  if (path.size() > 1) {
    path.erase(path.begin()); // a solid start (an old save inside a wall) may be left
  } else if (goal_solid && !path.empty() &&
             MovementSystem::is_tile_solid(MovementSystem::world_to_tile(path.front()), &grid)) {
    path.clear(); // from inside a wall into the next one: nowhere walkable to go
  }
  return path;
}

} // namespace

std::vector<Vector2> Occupancy::find_path_dynamic(Vector2 from_pos, Vector2 to_pos,
                                                  MorkaAStarGrid2D& grid,
                                                  const OccupancyMap& occupied_tiles,
                                                  std::int64_t self_id) {
  std::vector<Vector2> path =
      MovementSystem::find_path(from_pos, to_pos, &grid, occupied_tiles, self_id);
  if (path.size() <= 1)
    path = MovementSystem::find_path(from_pos, to_pos, &grid);
  return walk_from(std::move(path), grid);
}

std::vector<Vector2> Occupancy::find_path_dynamic(Vector2 from_pos, Vector2 to_pos,
                                                  MorkaAStarGrid2D& grid,
                                                  const OccupancyGrid& occupied_tiles,
                                                  std::int64_t self_id) {
  bool met_occupant = false;
  std::vector<Vector2> path =
      MovementSystem::find_path(from_pos, to_pos, &grid, occupied_tiles, self_id, &met_occupant);
  // One point is the start alone (start and goal share a tile), which the walls give too.
  if (path.empty() && met_occupant)
    path = MovementSystem::find_path(from_pos, to_pos, &grid);
  return walk_from(std::move(path), grid);
}

OccupancyGrid& Occupancy::lay_out(MapInstance& instance) {
  OccupancyGrid& grid = instance.occupancy;
  if (grid.region() == instance.movement_grid.region())
    grid.clear();
  else
    grid.reset(instance.movement_grid.region());
  each_occupant(instance, [&](Vector2i tile, std::int64_t id) { grid.set(tile, id); });
  return grid;
}

} // namespace kasdor
