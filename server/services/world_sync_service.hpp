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

// Who is told about what: the snapshot, the interest sweep and the end-of-frame drain through
// the interest filter (and, for now, floor moves and the departure). Holds no state.
class WorldSyncService {
public:
  static constexpr double INTEREST_RADIUS = 500.0;
  static constexpr std::int64_t INTEREST_SWEEP_INTERVAL_MS = 300;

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
