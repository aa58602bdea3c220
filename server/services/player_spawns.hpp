#pragma once

#include "platform/variant.hpp"
#include "server/world/outbound_message.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// A player's spawn payloads (SpawnPayloads) with its guild tag, for which the guild state is
// loaded from the store on first use. Holds no state.
class PlayerSpawns {
public:
  static Dictionary puppet_payload(World& world, const ClientConnection& connection);
  // "spawn_player" with the puppet payload, shared through the frame's spawn message cache.
  static SharedMessage spawn_message(World& world, const ClientConnection& connection);
  static Dictionary own_payload(World& world, const ClientConnection& connection);
};

} // namespace kasdor
