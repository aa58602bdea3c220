#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "npc_interact_request": one of the NPC actions, answered as "npc_interact_result".
class NpcManager {
public:
  static Dictionary handle_interact(World& world, ClientConnection& connection,
                                    const Dictionary& payload);
};

} // namespace kasdor
