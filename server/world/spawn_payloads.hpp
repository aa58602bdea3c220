#pragma once

#include <cstdint>

#include "platform/variant.hpp"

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
};

} // namespace kasdor
