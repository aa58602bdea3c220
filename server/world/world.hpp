#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/insertion_map.hpp"
#include "platform/variant.hpp"
#include "server/world/entity_registry.hpp"
#include "server/world/guild_board.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/market_board.hpp"
#include "server/world/outbound_message.hpp"
#include "server/world/spawn_message_cache.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/data/tile_types.hpp"
#include "shared/data/tilemap_grid_map.hpp"
#include "shared/entities/party.hpp"

namespace kasdor {

struct ClientConnection;
struct PlayerSession;
struct ServerMonster;
struct ServerNpc;
struct GroundItemBag;
struct TradeSession;
struct PlayerEntity;

// One message for one client. A payload is fixed when queued and encoded at the drain, once
// for every peer it was queued to.
struct OutboundEvent {
  int peer_id = 0;
  SharedMessage message;
  const std::string& type() const { return message->type(); }
  const Dictionary& payload() const { return message->payload(); }
};

// One message for the clients on one floor; who of them receives it is the interest filter's
// decision at the drain.
struct OutboundBroadcast {
  SharedMessage message;
  std::string floor_id;
  const std::string& type() const { return message->type(); }
  const Dictionary& payload() const { return message->payload(); }
};

// The whole online state of the game server. One thread touches it; nothing is locked.
class World {
public:
  static constexpr const char* DEFAULT_FLOOR_ID = MapRegistry::DEFAULT_MAP_ID.data();
  static constexpr int MAX_SPAWN_OFFSET_ATTEMPTS = 20;

  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Builds every registered floor and the starting quests; run once before the simulation.
  void start();
  // Builds one floor from its scene (also used by tests with a scene of their own).
  std::shared_ptr<MapInstance> build_floor(const std::string& floor_id, const std::string& map_name,
                                           std::int64_t z_level, const std::string& scene_path,
                                           const TilemapGridMap& scene);
  // Adds an empty floor with a default grid (tests and tools).
  std::shared_ptr<MapInstance> add_map_instance(const std::string& floor_id);

  // Queues.
  void push_to(int peer_id, std::string_view type, Dictionary payload);
  void broadcast(std::string_view type, Dictionary payload, std::string_view floor_id);
  // The same message to a peer or a floor, without another copy of it.
  void push_to(int peer_id, SharedMessage message);
  void broadcast(SharedMessage message, std::string_view floor_id);

  // Lookups; null when absent or of another kind.
  std::shared_ptr<MapInstance> get_map_instance(std::string_view floor_id) const;
  std::shared_ptr<ClientConnection> get_player_connection(std::int64_t entity_id) const;
  std::shared_ptr<ServerMonster> get_monster(std::int64_t entity_id) const;
  std::shared_ptr<ServerNpc> get_npc(std::int64_t entity_id) const;
  std::shared_ptr<GroundItemBag> get_ground_item(std::int64_t drop_id) const;
  // Live sessions only; names match exactly, letter case included.
  std::shared_ptr<ClientConnection> find_player_connection_by_name(std::string_view name) const;
  std::shared_ptr<ClientConnection> find_ghost_connection(std::string_view name) const;
  // Live or ghost; null for the empty name.
  std::shared_ptr<ClientConnection> find_account_connection(std::string_view username) const;
  std::shared_ptr<Party> find_party_for_entity(std::int64_t entity_id) const;
  std::shared_ptr<TradeSession> find_trade_for_entity(std::int64_t entity_id) const;
  std::int64_t next_party_id() { return _next_party_id++; }
  std::int64_t next_trade_session_id() { return _next_trade_session_id++; }
  // connections in order, then every floor's players in floor order, each connection once.
  std::vector<std::shared_ptr<ClientConnection>> all_player_connections() const;

  // Entities. Callers pass registered floors.
  std::shared_ptr<ServerMonster> spawn_monster(const std::string& species, Vector2 position,
                                               const std::string& floor_id = DEFAULT_FLOOR_ID);
  void remove_monster(std::int64_t entity_id);
  std::shared_ptr<ServerNpc> spawn_npc(NpcData npc_data, Vector2 position,
                                       const std::string& floor_id = DEFAULT_FLOOR_ID);
  std::int64_t add_ground_item(Array items, std::int64_t gold, Vector2 position,
                               const std::string& floor_id = DEFAULT_FLOOR_ID,
                               std::int64_t owner_entity_id = -1);
  void remove_ground_item(std::int64_t drop_id);
  // A signed-in character enters on its session's floor and position: registered as a player
  // (the session takes the entity id), in connections and in its floor's players under its peer
  // id. Nothing is broadcast: whoever brings it in decides who is told, and when. -1, and
  // nothing changed, when its floor is not registered.
  std::int64_t add_player(const std::shared_ptr<ClientConnection>& connection);
  // The character leaves: unregistered and off its floor, with a despawn to those there who saw
  // it. connections is left alone: a ghost is not in it, and a drop removes the live connection
  // once the whole departure is done.
  void remove_player(const ClientConnection& connection);

  // The character as the store must hold it. During a trade its offer and escrow have left
  // its backpack and purse but are still its own: they are laid back onto the copy, so that a
  // stop mid-trade loses nothing. Every save of a live character goes through here.
  PlayerEntity owned_character(std::int64_t entity_id, PlayerEntity character) const;

  // A random walkable, unoccupied position in the square of half-side radius around the base,
  // or the base itself after MAX_SPAWN_OFFSET_ATTEMPTS failures.
  static Vector2 find_free_spawn_position(Vector2 base_position, double radius,
                                          const MorkaAStarGrid2D& grid,
                                          const OccupancyMap& occupied_tiles);

  InsertionMap<int, std::shared_ptr<ClientConnection>> connections;
  InsertionMap<std::string, std::shared_ptr<MapInstance>> map_instances;
  QuestDefinitions quest_definitions;
  Array chat_history;
  InsertionMap<std::int64_t, std::shared_ptr<TradeSession>> active_trades;
  InsertionMap<std::int64_t, std::shared_ptr<Party>> parties;
  InsertionMap<std::int64_t, PartyInvite> party_invites; // invited entity id -> invitation
  // "inviter:invited" (decimal ids) -> the monotonic ms before which that pair may not repeat.
  InsertionMap<std::string, std::int64_t> party_invite_cooldowns;
  MarketBoard market_state;
  GuildBoard guild_state;
  InsertionMap<std::int64_t, GuildInvite> guild_invites; // invited entity id -> invitation
  EntityRegistry entity_registry;
  std::vector<OutboundEvent> outbound_events;
  std::vector<OutboundBroadcast> outbound_broadcasts;
  SpawnMessageCache spawn_messages; // emptied at every drain

private:
  // Copies the species record into a new monster.
  void apply_species(ServerMonster& monster);

  std::int64_t _next_party_id = 1;
  std::int64_t _next_trade_session_id = 1;
};

} // namespace kasdor
