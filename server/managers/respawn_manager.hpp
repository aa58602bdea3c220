#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;

// "respawn_request": brings a dead player back on the default floor with the death penalties.
class RespawnManager {
public:
  static constexpr double LOOT_DESPAWN_SEC = 60.0;

  // The respawn_result; a player who is not dead is refused with "not_dead" and nothing changes.
  static Dictionary handle_respawn(World& world, ClientConnection& connection,
                                   const Dictionary& payload, Scheduler* scheduler = nullptr);
};

} // namespace kasdor
