#pragma once

#include <cstdint>

#include "platform/variant.hpp"
#include "server/world/spawn_message_cache.hpp"

namespace kasdor {

struct ServerMonster;
struct ServerNpc;
struct GroundItemBag;

// What a client is told when a monster, an NPC or a ground bag comes into its view.
class SpawnPayloads {
public:
  static Dictionary monster_to_spawn_payload(const ServerMonster& monster);
  static Dictionary npc_to_spawn_payload(const ServerNpc& npc);
  static Dictionary ground_item_to_spawn_payload(std::int64_t entity_id, const GroundItemBag& bag);

  // The same as messages, shared through the frame's cache (see SpawnMessageCache).
  static SharedMessage monster_spawn_message(SpawnMessageCache& cache,
                                             const ServerMonster& monster);
  static SharedMessage npc_spawn_message(SpawnMessageCache& cache, const ServerNpc& npc);
  static SharedMessage ground_item_spawn_message(SpawnMessageCache& cache, std::int64_t entity_id,
                                                 const GroundItemBag& bag);
};

} // namespace kasdor
