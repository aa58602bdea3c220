/*
 * Builds an NPC and gives its entity the name from the NPC data.
 */
#include "server/entities/server_npc.hpp"

#include <utility>

namespace kasdor {

ServerNpc::ServerNpc(std::int64_t id_, NpcData data_, Vector2 position_)
    : id(id_), entity(std::make_shared<NpcEntity>()), position(position_), data(std::move(data_)) {
  // Reads the member, because data_ has been moved from by now.
  entity->npc_name = data.npc_name;
}

} // namespace kasdor
