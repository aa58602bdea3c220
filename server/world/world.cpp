/*
 * Holds the server's online state and carries out the changes to it: floors, monsters, NPCs,
 * ground bags and players. An entity that spawns is registered to get its id, stored in its
 * floor's table and then announced by a queued broadcast; removal undoes the first two and queues
 * a despawn. Nothing is sent from here, as messages wait in the two outbound queues for the drain.
 * Floors come first: spawning on a floor that is not in map_instances fails, so build_floor adds
 * the floor before it fills it. Players are the exception to the announcing, since add_player
 * queues nothing.
 */
#include "server/world/world.hpp"

#include <cstdio>
#include <unordered_set>
#include <utility>

#include "platform/log.hpp"
#include "platform/rng.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/occupancy.hpp"
#include "server/world/spawn_payloads.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/monster_registry.hpp"
#include "shared/entities/party.hpp"
#include "shared/entities/trade_session.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/trade_system.hpp"

namespace kasdor {

// Wraps the payload into a message of its own and passes it to the overload that queues. To send
// one payload to several peers, make the message once and use that overload directly.
void World::push_to(int peer_id, std::string_view type, Dictionary payload) {
  push_to(peer_id, make_message(type, std::move(payload)));
}

void World::broadcast(std::string_view type, Dictionary payload, std::string_view floor_id) {
  broadcast(make_message(type, std::move(payload)), floor_id);
}

// Events are appended, so those for one peer stay in the order they were pushed.
void World::push_to(int peer_id, SharedMessage message) {
  outbound_events.push_back(OutboundEvent{peer_id, std::move(message)});
}

// The floor id is copied into a string because the queue outlives this call, and the characters
// behind the view may not.
void World::broadcast(SharedMessage message, std::string_view floor_id) {
  outbound_broadcasts.push_back(OutboundBroadcast{std::move(message), std::string(floor_id)});
}

std::shared_ptr<MapInstance> World::get_map_instance(std::string_view floor_id) const {
  return map_instances.get(std::string(floor_id));
}

// add_player registers the connection itself under the player's entity id, not the session, so
// that is the type to ask for. A monster's id gives null here.
std::shared_ptr<ClientConnection> World::get_player_connection(std::int64_t entity_id) const {
  return entity_registry.find_as<ClientConnection>(entity_id);
}

std::shared_ptr<ServerMonster> World::get_monster(std::int64_t entity_id) const {
  return entity_registry.find_as<ServerMonster>(entity_id);
}

std::shared_ptr<ServerNpc> World::get_npc(std::int64_t entity_id) const {
  return entity_registry.find_as<ServerNpc>(entity_id);
}

std::shared_ptr<GroundItemBag> World::get_ground_item(std::int64_t drop_id) const {
  return entity_registry.find_as<GroundItemBag>(drop_id);
}

// Merges two sources, because a ghost is missing from connections but still stands in its floor's
// players. The set of raw pointers keeps a live player, who is in both, from being listed twice.
std::vector<std::shared_ptr<ClientConnection>> World::all_player_connections() const {
  std::vector<std::shared_ptr<ClientConnection>> out;
  std::unordered_set<const ClientConnection*> seen;
  auto add = [&](const std::shared_ptr<ClientConnection>& c) {
    // Connections without a session are dropped here, which is why the callers below read session
    // without checking it.
    if (c && c->session && seen.insert(c.get()).second)
      out.push_back(c);
  };
  for (const auto& [peer, connection] : connections)
    add(connection);
  for (const auto& [floor_id, instance] : map_instances) {
    for (const auto& [peer, connection] : instance->players)
      add(connection);
  }
  return out;
}

// Searches connections alone and steps over ghosts, so a character whose client has dropped is not
// found here but through find_ghost_connection.
std::shared_ptr<ClientConnection>
World::find_player_connection_by_name(std::string_view name) const {
  for (const auto& [peer, connection] : connections) {
    if (connection && connection->session && !connection->session->is_ghost &&
        connection->session->display_name == name) {
      return connection;
    }
  }
  return nullptr;
}

// Has to search the floors as well, as connections does not hold ghosts.
std::shared_ptr<ClientConnection> World::find_ghost_connection(std::string_view name) const {
  for (const auto& connection : all_player_connections()) {
    if (connection->session->is_ghost && connection->session->display_name == name) {
      return connection;
    }
  }
  return nullptr;
}

std::shared_ptr<ClientConnection> World::find_account_connection(std::string_view username) const {
  // Without this test an empty name would match the first session whose account_username is empty
  // too.
  if (username.empty())
    return nullptr;
  for (const auto& connection : all_player_connections()) {
    if (connection->session->account_username == username)
      return connection;
  }
  return nullptr;
}

// Goes through the parties and their members one by one, and the first party that lists the id
// wins. The cost grows with the number of parties, and each player's spawn key pays it.
std::shared_ptr<Party> World::find_party_for_entity(std::int64_t entity_id) const {
  for (const auto& [id, party] : parties) {
    if (!party)
      continue;
    for (const Variant& member : party->member_entity_ids) {
      // Members are stored as Variants, so the type is tested before the value is read as an
      // integer.
      if (member.is_int() && member.as_int() == entity_id)
        return party;
    }
  }
  return nullptr;
}

// Either side of the trade matches, so both partners find the same session.
std::shared_ptr<TradeSession> World::find_trade_for_entity(std::int64_t entity_id) const {
  for (const auto& [id, trade] : active_trades) {
    if (trade &&
        (trade->player_a_entity_id == entity_id || trade->player_b_entity_id == entity_id)) {
      return trade;
    }
  }
  return nullptr;
}

// Returns null for an unregistered floor, before an id has been used up. The monster it returns is
// already on the floor and its spawn message queued, so what a caller changes afterwards is not in
// that message.
std::shared_ptr<ServerMonster> World::spawn_monster(const std::string& species, Vector2 position,
                                                    const std::string& floor_id) {
  ProfileScope scope("Spawn");
  auto instance = get_map_instance(floor_id);
  if (!instance)
    return nullptr;
  // Built with id 0, because the real id only comes from registering it. The id must be set before
  // the monster is stored and announced, as both use it.
  auto monster =
      std::make_shared<ServerMonster>(0, species, MovementSystem::snap_to_tile_center(position));
  monster->id = entity_registry.register_entity(EntityType::MONSTER, monster);
  monster->map_id = floor_id;
  // Has to come before the broadcast: the spawn message carries hp and max_hp, which are filled in
  // from the species here.
  apply_species(*monster);
  instance->monsters.set(monster->id, monster);
  broadcast(SpawnPayloads::monster_spawn_message(spawn_messages, *monster), floor_id);
  return monster;
}

// The despawn is queued even when the id is not a known monster. It then goes to the default
// floor, because no other floor can be told from the id.
void World::remove_monster(std::int64_t entity_id) {
  std::string floor_id = DEFAULT_FLOOR_ID;
  if (auto monster = get_monster(entity_id)) {
    // Copied out while the monster is still at hand, since the broadcast at the end needs the
    // floor after the monster has been removed.
    floor_id = monster->map_id;
    if (auto instance = get_map_instance(floor_id))
      instance->monsters.erase(entity_id);
    entity_registry.unregister(entity_id);
  }
  broadcast(NetworkProtocol::DESPAWN_ENTITY, Dictionary{{"entity_id", entity_id}}, floor_id);
}

// Follows the same steps as spawn_monster: id first, then the floor's table, then the broadcast.
// The position is snapped to the centre of its tile, so the NPC may stand slightly off the point
// it was given.
std::shared_ptr<ServerNpc> World::spawn_npc(NpcData npc_data, Vector2 position,
                                            const std::string& floor_id) {
  auto instance = get_map_instance(floor_id);
  if (!instance)
    return nullptr;
  auto npc = std::make_shared<ServerNpc>(0, std::move(npc_data),
                                         MovementSystem::snap_to_tile_center(position));
  npc->id = entity_registry.register_entity(EntityType::NPC, npc);
  npc->map_id = floor_id;
  instance->npcs.set(npc->id, npc);
  broadcast(SpawnPayloads::npc_spawn_message(spawn_messages, *npc), floor_id);
  return npc;
}

// Returns the id the bag was registered under, or -1 when the floor is unknown. In that case no
// bag is made, and the items passed in are not put anywhere.
std::int64_t World::add_ground_item(Array items, std::int64_t gold, Vector2 position,
                                    const std::string& floor_id, std::int64_t owner_entity_id) {
  auto instance = get_map_instance(floor_id);
  if (!instance)
    return -1;
  auto bag = std::make_shared<GroundItemBag>();
  bag->items = std::move(items);
  bag->gold = gold;
  bag->position = MovementSystem::snap_to_tile_center(position);
  bag->map_id = floor_id;
  bag->owner_entity_id = owner_entity_id;
  const std::int64_t drop_id = entity_registry.register_entity(EntityType::GROUND_ITEM, bag);
  instance->ground_items.set(drop_id, bag);
  broadcast(SpawnPayloads::ground_item_spawn_message(spawn_messages, drop_id, *bag), floor_id);
  return drop_id;
}

// Like remove_monster, it queues a despawn for an unknown id as well, addressed to the default
// floor.
void World::remove_ground_item(std::int64_t drop_id) {
  std::string floor_id = DEFAULT_FLOOR_ID;
  if (auto bag = get_ground_item(drop_id)) {
    floor_id = bag->map_id;
    if (auto instance = get_map_instance(floor_id))
      instance->ground_items.erase(drop_id);
    entity_registry.unregister(drop_id);
  }
  broadcast(NetworkProtocol::DESPAWN_ENTITY, Dictionary{{"entity_id", drop_id}}, floor_id);
}

// All checks come before the first change, so a result of -1 leaves registry, connections and
// floor untouched.
std::int64_t World::add_player(const std::shared_ptr<ClientConnection>& connection) {
  if (!connection || !connection->session)
    return -1;
  PlayerSession& session = *connection->session;
  auto instance = get_map_instance(session.map_id);
  if (!instance)
    return -1;
  session.entity_id = entity_registry.register_entity(EntityType::PLAYER, connection);
  connections.set(connection->peer_id, connection);
  // Floors list players by peer id, while monsters, NPCs and bags go by entity id. remove_player
  // must therefore erase by peer id.
  instance->players.set(connection->peer_id, connection);
  return session.entity_id;
}

// The session must be set. It is still read after the registry and the floor have let go of the
// connection, so the caller has to hold it for the whole call.
void World::remove_player(const ClientConnection& connection) {
  const PlayerSession& session = *connection.session;
  entity_registry.unregister(session.entity_id);
  if (auto instance = get_map_instance(session.map_id))
    instance->players.erase(connection.peer_id);
  broadcast(NetworkProtocol::DESPAWN_ENTITY, Dictionary{{"entity_id", session.entity_id}},
            session.map_id);
}

} // namespace kasdor

namespace kasdor {

// The floor's name starts out as its id; build_floor replaces it with the map's own name.
std::shared_ptr<MapInstance> World::add_map_instance(const std::string& floor_id) {
  auto instance = std::make_shared<MapInstance>();
  instance->floor_id = floor_id;
  instance->map_name = floor_id;
  map_instances.set(floor_id, instance);
  return instance;
}

// Draws both offsets evenly from -radius to radius. With base (100, 100) and radius 32 the
// candidates lie between 68 and 132 on each axis, corners included. The position returned is not
// snapped; the spawn functions do that.
Vector2 World::find_free_spawn_position(Vector2 base_position, double radius,
                                        const MorkaAStarGrid2D& grid,
                                        const OccupancyMap& occupied_tiles) {
  for (int attempt = 0; attempt < MAX_SPAWN_OFFSET_ATTEMPTS; ++attempt) {
    const double dx = Rng::randf_range(-radius, radius);
    const double dy = Rng::randf_range(-radius, radius);
    const Vector2 candidate{static_cast<float>(base_position.x + dx),
                            static_cast<float>(base_position.y + dy)};
    const Vector2i tile = MovementSystem::world_to_tile(candidate);
    if (grid.is_walkable(tile) && occupied_tiles.count(tile) == 0)
      return candidate;
  }
  // The base is returned untested, so it may be blocked or taken. A caller that cares has to
  // check, as build_floor does.
  return base_position;
}

// Works in a fixed order: floor registered, grid and zones set up, monsters placed, NPCs placed.
// The spawn functions look the floor up by its id, and the search for free tiles needs the
// finished grid.
std::shared_ptr<MapInstance> World::build_floor(const std::string& floor_id,
                                                const std::string& map_name, std::int64_t z_level,
                                                const std::string& scene_path,
                                                const TilemapGridMap& scene) {
  auto instance = add_map_instance(floor_id);
  instance->map_name = map_name;
  instance->z_level = z_level;
  instance->scene_path = scene_path;

  // Without a YSort node the zones are skipped along with the grid, but the spawn points further
  // down are still handled.
  if (!scene.has_ysort) {
    Log::error("World: 'YSort' not found in map scene '" + floor_id +
               "' -- its MovementSystem grid left unconfigured (tiny default region, no solid "
               "tiles).");
  } else {
    const std::vector<const TileLayer*> obstacles = scene.solid_layers();
    if (obstacles.empty()) {
      Log::error("World: no wall or obstacle TileMapLayer found under 'YSort' for floor '" +
                 floor_id + "' -- its MovementSystem grid left unconfigured.");
    } else {
      // The region has to span the ground as well as the obstacles, or floor tiles beyond the
      // outermost wall would fall outside the grid. Only the obstacle layers are registered as
      // solid afterwards.
      std::vector<const TileLayer*> region_layers = obstacles;
      if (const TileLayer* ground = scene.find_layer(TilemapGridMap::GROUND_LAYER)) {
        region_layers.push_back(ground);
      }
      MovementSystem::build_region_from_tilemaps(region_layers, &instance->movement_grid);
      std::int64_t solid = 0;
      for (const TileLayer* layer : obstacles) {
        solid +=
            MovementSystem::register_solid_tiles_from_tilemap(*layer, &instance->movement_grid);
      }
      // Must follow the registering of solid tiles. Done earlier, a trigger lying on a solid tile
      // would be blocked again, and players could not step onto it to change maps.
      MovementSystem::unblock_map_transition_triggers(scene, &instance->movement_grid);
      Log::info("World: MovementSystem grid configured for floor '" + floor_id + "' (" +
                std::to_string(solid) + " solid tiles).");
    }

    if (const TileLayer* pz = scene.find_layer(TilemapGridMap::PROTECTION_LAYER)) {
      instance->protection_tiles = MovementSystem::get_protection_cells_from_tilemap(*pz);
      Log::info("World: Protection Zone configured for floor '" + floor_id + "' (" +
                std::to_string(instance->protection_tiles.size()) + " tiles).");
    } else {
      Log::warn("World: no 'ProtectionZone' TileMapLayer found for floor '" + floor_id +
                "' -- Protection Zones disabled on this floor.");
    }
    // Uses the same cell reader as the protection layer, with the result kept in a set of its own.
    // The room is optional: a floor without one logs nothing.
    if (const TileLayer* room = scene.find_layer(TilemapGridMap::TRAINING_LAYER)) {
      instance->training_room_tiles = MovementSystem::get_protection_cells_from_tilemap(*room);
      Log::info("World: Training Room configured for floor '" + floor_id + "' (" +
                std::to_string(instance->training_room_tiles.size()) + " tiles).");
    }
  }

  for (const MonsterSpawnPoint& point : scene.monster_spawns) {
    for (std::int64_t i = 0; i < point.quantity; ++i) {
      // Rebuilt for each monster, because each spawn changes what stands on the floor. With a
      // quantity of 3, a map built once would not show the first monster when the second looks for
      // its tile.
      const OccupancyMap occupied = Occupancy::build_occupied_tiles(*instance);
      Vector2 position =
          find_free_spawn_position(point.position, point.radius, instance->movement_grid, occupied);
      // Getting the base back does not prove failure, since a radius of 0 always yields it. The
      // tile is therefore tested again, and the warning appears only if it is blocked or occupied.
      if (position == point.position) {
        const Vector2i tile = MovementSystem::world_to_tile(position);
        if (!instance->movement_grid.is_walkable(tile) || occupied.count(tile) != 0) {
          char radius[32];
          std::snprintf(radius, sizeof radius, "%.1f", point.radius);
          Log::warn("World: spawn point '" + point.name +
                    "' não achou nenhuma tile andável/livre em " +
                    std::to_string(MAX_SPAWN_OFFSET_ATTEMPTS) + " tentativas dentro do raio " +
                    radius + " -- usando o centro do marker mesmo assim.");
        }
      }
      auto monster = spawn_monster(point.species, position, floor_id);
      if (!monster)
        continue;
      // The spawn point's radius and respawn time replace those that spawn_monster took from the
      // species. The leash was worked out from the old radius, so it has to be computed again.
      monster->max_wander_radius = point.radius;
      monster->respawn_delay_sec = point.respawn_time;
      monster->recompute_leash();
    }
  }
  // NPCs go exactly where the scene puts them, with no search for a free tile, even if a monster
  // placed above already stands there.
  for (const NpcSpawnPoint& point : scene.npc_spawns) {
    spawn_npc(point.to_npc_data(), point.position, floor_id);
  }
  return instance;
}

// character is a copy, so returning the offer to it leaves the live entity and the running trade
// as they are. Without a trade it comes back unchanged.
PlayerEntity World::owned_character(std::int64_t entity_id, PlayerEntity character) const {
  if (std::shared_ptr<TradeSession> trade = find_trade_for_entity(entity_id))
    TradeSystem::give_back(*trade, TradeSystem::side_for(*trade, entity_id), character);
  return character;
}

// Sets hp to the maximum as well, so a monster begins at full health. The leash comes last because
// it depends on the radius set just before.
void World::apply_species(ServerMonster& monster) {
  // An unknown species gets the "slime" row and keeps its own name.
  const MonsterData& d = MonsterRegistry::instance().get_data(monster.species);
  monster.data = d;
  monster.entity->max_hp = static_cast<double>(d.max_hp);
  monster.entity->hp = static_cast<double>(d.max_hp);
  monster.entity->defense = d.defense;
  monster.max_wander_radius = d.home_radius;
  monster.respawn_delay_sec = d.respawn_delay_sec;
  monster.recompute_leash();
}

// Floors are built one by one from the registry, and an id without a definition is skipped. A
// scene that fails to load does not stop the others.
void World::start() {
  for (const std::string& floor_id : MapRegistry::instance().all_floor_ids()) {
    const std::optional<MapDefinition> definition = MapRegistry::instance().get_data(floor_id);
    if (!definition)
      continue;
    FloorSceneLoadResult loaded = FloorSceneLoader::load(definition->scene_path);
    if (!loaded.scene) {
      // The floor still exists (players can be placed on it), but holds nothing.
      Log::error("World: map scene '" + definition->scene_path + "' of floor '" + floor_id +
                 "' could not be loaded (" + loaded.error +
                 ") -- the floor keeps a default grid and no monsters or NPCs.");
      loaded.scene = TilemapGridMap{};
      // Sends build_floor down its branch for a missing YSort, which leaves the grid unconfigured.
      // A failed load therefore logs two errors for the floor: the one above and the one from
      // build_floor.
      loaded.scene->has_ysort = false;
    }
    build_floor(floor_id, definition->map_name, definition->z_level, definition->scene_path,
                *loaded.scene);
  }
  for (QuestData& quest : QuestData::starting_quests())
    quest_definitions.add(std::move(quest));
}

} // namespace kasdor
