#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "pk_mode_toggle_request": the player-killing switch, flipped in any state and saved at once.
class PkModeManager {
public:
  // {ok true, enabled}; the payload is not read and nothing is broadcast.
  static Dictionary handle_toggle(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
};

} // namespace kasdor
