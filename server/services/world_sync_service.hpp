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
// the interest filter. Holds no state.
class WorldSyncService {
public:
  static constexpr double INTEREST_RADIUS = 500.0;
  static constexpr std::int64_t INTEREST_SWEEP_INTERVAL_MS = 300;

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
