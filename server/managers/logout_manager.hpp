#pragma once

#include <string_view>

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
  // A character leaves the world (a disconnect that may leave, a ghost released or killed): a
  // dead one as respawned, then it is saved and taken off its floor, and the others and its
  // friends hear of it. `why` goes on the operator's line ("logged out", "connection lost").
  // scheduler is null when no simulation runs.
  static void depart(World& world, ClientConnection& connection, Scheduler* scheduler,
                     std::string_view why);
};

} // namespace kasdor
