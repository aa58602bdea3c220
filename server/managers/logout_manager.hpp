#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;

// "logout_request": at once on a protection tile, refused while a PvP block runs, otherwise
// after a countdown on simulation time that any damaging hit cancels.
class LogoutManager {
public:
  static constexpr double LOGOUT_DELAY_SEC = 10.0;

  // scheduler is null when no simulation runs.
  static Dictionary handle_request(World& world, ClientConnection& connection,
                                   Scheduler* scheduler);
  static void cancel_pending_on_damage(World& world, ClientConnection& connection,
                                       Scheduler* scheduler);
  // The connection has ended: its countdown is dropped without any message; true when there was
  // one.
  static bool cancel_on_disconnect(ClientConnection& connection, Scheduler* scheduler);
};

} // namespace kasdor
