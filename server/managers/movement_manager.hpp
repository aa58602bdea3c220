#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "move_request": plans a walk on the player's floor; the world tick walks it.
class MovementManager {
public:
  // {ok true, position, seq} with the path stored in the session, or {ok false, "no_path", seq}.
  static Dictionary handle_move(World& world, ClientConnection& connection,
                                const Dictionary& payload);
};

} // namespace kasdor
