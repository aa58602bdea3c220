#include "server/world/spawn_payloads.hpp"

#include "shared/events/network_protocol.hpp"

#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/data/npc_data.hpp"

namespace kasdor {

namespace {

MonsterSpawnKey monster_key(const ServerMonster& monster) {
  return {monster.species, monster.position, monster.entity->hp, monster.entity->max_hp};
}

Dictionary monster_payload(std::int64_t id, const MonsterSpawnKey& k) {
  return Dictionary(Dictionary::DISTINCT, {{"entity_id", id},
                                           {"species", k.species},
                                           {"position", k.position},
                                           {"hp", k.hp},
                                           {"max_hp", k.max_hp}});
}

NpcSpawnKey npc_key(const ServerNpc& npc) {
  const NpcData& data = npc.data;
  return {npc.entity->npc_name, static_cast<std::int64_t>(data.type), data.sprite_path,
          data.sprite_scale, npc.position};
}

Dictionary npc_payload(std::int64_t id, const NpcSpawnKey& k) {
  return Dictionary(Dictionary::DISTINCT, {{"entity_id", id},
                                           {"npc_name", k.npc_name},
                                           {"npc_type", k.npc_type},
                                           {"sprite_path", k.sprite_path},
                                           {"sprite_scale", k.sprite_scale},
                                           {"position", k.position}});
}

GroundItemSpawnKey ground_item_key(const GroundItemBag& bag) {
  return {bag.items, bag.gold, bag.position};
}

Dictionary ground_item_payload(std::int64_t id, const GroundItemSpawnKey& k) {
  return Dictionary(
      Dictionary::DISTINCT,
      {{"entity_id", id}, {"items", k.items}, {"gold", k.gold}, {"position", k.position}});
}

} // namespace

Dictionary SpawnPayloads::monster_to_spawn_payload(const ServerMonster& monster) {
  return monster_payload(monster.id, monster_key(monster));
}

Dictionary SpawnPayloads::npc_to_spawn_payload(const ServerNpc& npc) {
  return npc_payload(npc.id, npc_key(npc));
}

Dictionary SpawnPayloads::ground_item_to_spawn_payload(std::int64_t entity_id,
                                                       const GroundItemBag& bag) {
  return ground_item_payload(entity_id, ground_item_key(bag));
}

SharedMessage SpawnPayloads::monster_spawn_message(SpawnMessageCache& cache,
                                                   const ServerMonster& monster) {
  return cache.get(monster.id, monster_key(monster), [&](const MonsterSpawnKey& k) {
    return make_message(NetworkProtocol::SPAWN_MONSTER, monster_payload(monster.id, k));
  });
}

SharedMessage SpawnPayloads::npc_spawn_message(SpawnMessageCache& cache, const ServerNpc& npc) {
  return cache.get(npc.id, npc_key(npc), [&](const NpcSpawnKey& k) {
    return make_message(NetworkProtocol::SPAWN_NPC, npc_payload(npc.id, k));
  });
}

SharedMessage SpawnPayloads::ground_item_spawn_message(SpawnMessageCache& cache,
                                                       std::int64_t entity_id,
                                                       const GroundItemBag& bag) {
  return cache.get(entity_id, ground_item_key(bag), [&](const GroundItemSpawnKey& k) {
    return make_message(NetworkProtocol::SPAWN_GROUND_ITEM, ground_item_payload(entity_id, k));
  });
}

} // namespace kasdor
