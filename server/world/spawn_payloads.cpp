#include "server/world/spawn_payloads.hpp"

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/data/npc_data.hpp"

namespace kasdor {

Dictionary SpawnPayloads::monster_to_spawn_payload(const ServerMonster& monster) {
  return Dictionary{{"entity_id", monster.id},
                    {"species", monster.species},
                    {"position", monster.position},
                    {"hp", monster.entity->hp},
                    {"max_hp", monster.entity->max_hp}};
}

Dictionary SpawnPayloads::npc_to_spawn_payload(const ServerNpc& npc) {
  const NpcData& data = npc.data;
  return Dictionary{{"entity_id", npc.id},
                    {"npc_name", npc.entity->npc_name},
                    {"npc_type", static_cast<std::int64_t>(data.type)},
                    {"sprite_path", data.sprite_path},
                    {"sprite_scale", data.sprite_scale},
                    {"position", npc.position}};
}

Dictionary SpawnPayloads::ground_item_to_spawn_payload(std::int64_t entity_id,
                                                       const GroundItemBag& bag) {
  return Dictionary{{"entity_id", entity_id},
                    {"items", bag.items},
                    {"gold", bag.gold},
                    {"position", bag.position}};
}

} // namespace kasdor
