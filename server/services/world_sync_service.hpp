#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/variant.hpp"
#include "server/world/outbound_message.hpp"

namespace kasdor {

class World;
struct MapInstance;
struct ClientConnection;
struct PlayerSession;
struct Entity;
struct PlayerEntity;

// Who is told about what: the payloads of player spawns, moves and player state, the interest
// sweep, the snapshot, floor moves and the departure of a character. Holds no state.
class WorldSyncService {
public:
  static constexpr double INTEREST_RADIUS = 500.0;
  static constexpr std::int64_t INTEREST_SWEEP_INTERVAL_MS = 300;

  static Dictionary player_to_puppet_payload(World& world, const ClientConnection& connection);
  // "spawn_player" with that payload, shared through the frame's spawn message cache.
  static SharedMessage puppet_spawn_message(World& world, const ClientConnection& connection);
  static Dictionary player_to_spawn_payload(World& world, const ClientConnection& connection);
  static Dictionary stats_payload(const PlayerEntity& entity, const PlayerSession& session);
  static Dictionary stamina_payload(const PlayerEntity& entity);
  static Array active_quests_payload(const World& world, const PlayerEntity& entity);

  static void push_stats(World& world, const ClientConnection& connection);
  static void push_stamina(World& world, const ClientConnection& connection);
  static void push_skills(World& world, const ClientConnection& connection);
  static void push_hunt_helper_state(World& world, const ClientConnection& connection);
  static void broadcast_combat_state(World& world, const PlayerSession& session);
  static void broadcast_supporter_state(World& world, const PlayerSession& session,
                                        bool is_supporter);
  static void broadcast_login_protect_state(World& world, const PlayerSession& session,
                                            bool is_protected);
  static void broadcast_outfit_update(World& world, const PlayerSession& session);
  // "entity_damaged" with the hit points after the strike or heal, to that floor.
  static void broadcast_entity_damaged(World& world, std::int64_t entity_id, const Entity& entity,
                                       const std::string& floor_id);

  // Announces a change of the protection-zone flag; true when it changed.
  static bool update_pz_state(World& world, ClientConnection& connection, MapInstance& instance);
  static void move_player_to_floor(World& world, ClientConnection& connection,
                                   const std::string& new_floor_id, Vector2 new_position);
  // Takes the player off its floor's players, with a despawn to those on it who saw it; the
  // session keeps its floor and position.
  static void remove_from_floor(World& world, ClientConnection& connection);
  // Stamps, saves and takes the character out of the world; the caller removes a live
  // connection from World::connections itself. False when the save failed (the character
  // leaves the world all the same; the failure is logged).
  static bool finalize_player_disconnect(World& world, ClientConnection& connection);

  // The "world_snapshot" payload for one player; replaces its visible set.
  static Dictionary build_snapshot(World& world, ClientConnection& connection);
  // One interest sweep, when it is due at now_ms.
  static void run_interest_sweep(World& world, ClientConnection& connection, MapInstance& instance,
                                 std::int64_t now_ms);

  // The end-of-frame drain: every direct message in order, then every broadcast through the
  // interest filter. Each message is encoded once; the same bytes go to every receiver.
  // Both queues are empty afterwards.
  using Sender = std::function<void(int peer_id, const std::string& bytes)>;
  static void drain_outbound(World& world, const Sender& send);

  static bool within_interest(Vector2 a, Vector2 b);
};

} // namespace kasdor
