#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct MapInstance;

// The training room: the countdown of a player standing on its tiles, ejection when the time
// is over, and the two portals.
class TrainingManager {
public:
  static constexpr double SAVE_INTERVAL_SEC = 60.0;

  // Called by the world tick for every player of a floor (ghosts included), with that floor.
  static void tick_player(World& world, ClientConnection& connection, MapInstance& instance,
                          double delta, std::int64_t now_ms);
  // "training_portal_request": {ok, reason}. Where the player stands is not tested.
  static Dictionary handle_portal_request(World& world, ClientConnection& connection,
                                          bool is_entrance);
};

} // namespace kasdor
