/*
 * Turns live monsters, NPCs, ground bags and player characters into the dictionaries and messages
 * that make them appear on a client. The work has two steps: a key function reads out the values
 * to be shown, then a payload function builds the dictionary from the entity id and that key
 * alone. The message functions pass both steps to the frame's cache, while the plain payload
 * functions run them directly, so the two forms carry the same fields. The own character's payload
 * starts from the same key as its puppet and adds what the other players are not sent, such as
 * gold and equipment.
 */
#include "server/world/spawn_payloads.hpp"

#include <utility>

#include "platform/clock.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/world.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/entities/party.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/party_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

namespace {

// Species and position sit on the ServerMonster, the hit points on its entity. Because hp is part
// of the key, a monster hit between two requests yields another key: 50 of 50 and then 30 of 50
// are two different keys, even within one frame.
MonsterSpawnKey monster_key(const ServerMonster& monster) {
  return {monster.species, monster.position, monster.entity->hp, monster.entity->max_hp};
}

// Takes the key and not the monster, so a message kept under a key can show nothing that the key
// does not hold. A new field has to go into the key first; read from elsewhere, it could change
// without the key changing.
Dictionary monster_payload(std::int64_t id, const MonsterSpawnKey& k) {
  return Dictionary(Dictionary::DISTINCT, {{"entity_id", id},
                                           {"species", k.species},
                                           {"position", k.position},
                                           {"hp", k.hp},
                                           {"max_hp", k.max_hp}});
}

// The name comes from the live entity, while type and sprite come from the NpcData the NPC was
// built with. The type is cast to a 64-bit integer, the form in which the payload carries it.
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

// The bag's owner and floor are left out of the key, so this message does not tell a client whose
// bag it is.
GroundItemSpawnKey ground_item_key(const GroundItemBag& bag) {
  return {bag.items, bag.gold, bag.position};
}

Dictionary ground_item_payload(std::int64_t id, const GroundItemSpawnKey& k) {
  return Dictionary(
      Dictionary::DISTINCT,
      {{"entity_id", id}, {"items", k.items}, {"gold", k.gold}, {"position", k.position}});
}

// Everything a puppet shows, read at one instant of both clocks.
PuppetSpawnKey puppet_key(const World& world, const ClientConnection& connection, GuildFields guild,
                          std::int64_t now_ms, std::int64_t now_unix) {
  // Neither pointer is checked: the connection must already have a session, and the session an
  // entity.
  const PlayerSession& session = *connection.session;
  const PlayerEntity& entity = *session.entity;
  PuppetSpawnKey k;
  // Without a party the three party fields keep the values the key starts with. The lookup goes by
  // entity id, so it can only succeed once the character has been given one.
  if (auto party = world.find_party_for_entity(session.entity_id)) {
    k.in_party = true;
    k.is_leader = PartySystem::is_leader(*party, session.entity_id);
    k.shared_exp_enabled = party->shared_exp_enabled;
  }
  k.character_name = session.display_name;
  k.position = session.position;
  k.level = entity.level;
  k.vocation = entity.vocation;
  k.outfit = entity.outfit;
  k.hp = entity.hp;
  k.max_hp = entity.max_hp;
  k.speed = entity.speed;
  k.combat_state = entity.combat_state;
  k.in_guild = guild.in_guild;
  // guild was passed by value, so its string can be moved out without touching the caller's copy.
  k.guild_abbreviation = std::move(guild.abbreviation);
  k.guild_shield_color = guild.shield_color;
  k.in_pz = session.is_in_pz;
  // The expiry is in milliseconds of the clock behind now_ms, and the end is exclusive: with an
  // expiry of 5000 the player is protected at 4999 and no longer at 5000.
  k.login_protected = now_ms < session.login_protect_expires_at_ms;
  // The supporter expiry is compared in Unix seconds, unlike the login protection above. Swapping
  // the two time arguments would still compile, as both are 64-bit integers.
  k.is_supporter = SupporterSystem::is_supporter(session.supporter_expires_at, now_unix);
  return k;
}

Dictionary puppet_payload(std::int64_t entity_id, const PuppetSpawnKey& k) {
  return Dictionary(Dictionary::DISTINCT, {
                                              {"entity_id", entity_id},
                                              {"character_name", k.character_name},
                                              {"position", k.position},
                                              {"level", k.level},
                                              {"vocation", k.vocation},
                                              {"outfit", k.outfit},
                                              {"hp", k.hp},
                                              {"max_hp", k.max_hp},
                                              {"speed", k.speed},
                                              {"combat_state", k.combat_state},
                                              {"in_guild", k.in_guild},
                                              {"guild_abbreviation", k.guild_abbreviation},
                                              {"guild_shield_color", k.guild_shield_color},
                                              {"in_pz", k.in_pz},
                                              {"login_protected", k.login_protected},
                                              {"in_party", k.in_party},
                                              {"is_leader", k.is_leader},
                                              {"shared_exp_enabled", k.shared_exp_enabled},
                                              {"is_supporter", k.is_supporter},
                                          });
}

} // namespace

// Goes past the cache and builds a new dictionary on every call.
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

// The id selects the cache entry and the key says which state is wanted. The lambda builds from
// the key it is handed and takes only the id from the monster, so message and key cannot disagree.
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

// The id comes from the caller, not from the bag. It has to be the one the bag was registered
// under, since it serves both as the cache's id and as the entity_id the client receives.
SharedMessage SpawnPayloads::ground_item_spawn_message(SpawnMessageCache& cache,
                                                       std::int64_t entity_id,
                                                       const GroundItemBag& bag) {
  return cache.get(entity_id, ground_item_key(bag), [&](const GroundItemSpawnKey& k) {
    return make_message(NetworkProtocol::SPAWN_GROUND_ITEM, ground_item_payload(entity_id, k));
  });
}

Dictionary SpawnPayloads::player_puppet_payload(const World& world,
                                                const ClientConnection& connection,
                                                GuildFields guild) {
  return puppet_payload(
      connection.session->entity_id,
      puppet_key(world, connection, std::move(guild), Clock::now_ms(), Clock::unix_seconds_int()));
}

// World is not const here because its spawn message cache may be written to.
SharedMessage SpawnPayloads::player_spawn_message(World& world, const ClientConnection& connection,
                                                  GuildFields guild) {
  const std::int64_t id = connection.session->entity_id;
  // The key is worked out on every call, before the cache is asked, so it can change with time
  // alone. If login protection ends at 5000, calls at 4990 and 5010 give different keys although
  // nobody has written to the session.
  return world.spawn_messages.get(
      id,
      puppet_key(world, connection, std::move(guild), Clock::now_ms(), Clock::unix_seconds_int()),
      [id](const PuppetSpawnKey& k) {
        return make_message(NetworkProtocol::SPAWN_PLAYER, puppet_payload(id, k));
      });
}

// Builds the puppet's key to reuse its values, but leaves in_party, is_leader and
// shared_exp_enabled out of the result. It does not use the cache, as this payload is meant for a
// single client.
Dictionary SpawnPayloads::player_own_payload(const World& world, const ClientConnection& connection,
                                             GuildFields guild) {
  const PlayerSession& session = *connection.session;
  const PlayerEntity& entity = *session.entity;
  // One reading serves both is_supporter and supporter_seconds_left. With two readings the second
  // could turn in between, and the payload might call the player a supporter while giving no time
  // left.
  const std::int64_t now = Clock::unix_seconds_int();
  const PuppetSpawnKey k = puppet_key(world, connection, std::move(guild), Clock::now_ms(), now);
  // The puppet's fields among the own ones, in the order the own payload has always had.
  return Dictionary{
      {"entity_id", session.entity_id},
      {"character_name", k.character_name},
      {"position", k.position},
      {"map_id", session.map_id},
      {"level", k.level},
      {"vocation", k.vocation},
      {"outfit", k.outfit},
      {"hp", k.hp},
      {"max_hp", k.max_hp},
      {"speed", k.speed},
      {"items", entity.items},
      {"equipment", entity.equipment},
      {"stats", stats_payload(entity, session)},
      {"skills", entity.skills},
      {"gold", entity.gold},
      {"bank_gold", entity.bank_gold},
      {"kasdor_coins", entity.kasdor_coins},
      {"in_guild", k.in_guild},
      {"guild_abbreviation", k.guild_abbreviation},
      {"guild_shield_color", k.guild_shield_color},
      {"active_quests", active_quests_payload(world, entity)},
      {"stamina", stamina_payload(entity)},
      {"training_seconds", entity.training_seconds},
      {"combat_state", k.combat_state},
      {"in_pz", k.in_pz},
      {"login_protected", k.login_protected},
      {"pk_mode_enabled", entity.pk_mode_enabled},
      {"is_supporter", k.is_supporter},
      {"supporter_expires_at", session.supporter_expires_at},
      {"supporter_seconds_left", SupporterSystem::seconds_left(session.supporter_expires_at, now)},
  };
}

// Repeats hp, level, speed, vocation and outfit, which the own payload also has at its top level,
// so that the stats are complete when pushed alone. The skull time needs both clocks, and they are
// read here at the moment of the call.
Dictionary SpawnPayloads::stats_payload(const PlayerEntity& entity, const PlayerSession& session) {
  return Dictionary(
      Dictionary::DISTINCT,
      {
          {"hp", entity.hp},
          {"max_hp", entity.max_hp},
          {"mana", entity.mana},
          {"max_mana", entity.max_mana},
          {"level", entity.level},
          {"xp", entity.xp},
          {"max_xp", entity.max_xp},
          {"speed", entity.speed},
          {"attack", entity.attack_damage},
          {"defense", entity.defense},
          {"armor", entity.armor},
          {"cap_total", entity.cap_total},
          {"vocation", entity.vocation},
          {"outfit", entity.outfit},
          {"pvp_kill_count", entity.pvp_kill_count},
          {"skull_seconds", PlayerStateSystem::skull_seconds(entity, session, Clock::now_ms(),
                                                             Clock::unix_seconds())},
      });
}

Dictionary SpawnPayloads::stamina_payload(const PlayerEntity& entity) {
  return Dictionary{{"stamina_minutes", entity.stamina_minutes},
                    {"bonus_stamina_minutes", entity.bonus_stamina_minutes}};
}

// Walks the character's quests in their stored order and joins each with the world's definition.
// Name and objectives come from the definition, progress and state from the character.
Array SpawnPayloads::active_quests_payload(const World& world, const PlayerEntity& entity) {
  Array out;
  for (std::size_t i = 0; i < entity.quests.size(); ++i) {
    const std::string& quest_id = entity.quests.key_at(i);
    const std::int64_t state = QuestSystem::get_quest_state(entity, quest_id);
    // Any other state is skipped. With one quest started, one completed and one in a further
    // state, the result has two entries.
    if (state != QuestSystem::STARTED && state != QuestSystem::COMPLETED)
      continue;
    // A character may carry a quest id the world has no definition for. It is left out here, but
    // stays in the character's own quests.
    const QuestData* definition = world.quest_definitions.find(quest_id);
    if (!definition)
      continue;
    out.push_back(Dictionary{{"quest_id", quest_id},
                             {"quest_name", definition->quest_name},
                             {"objectives", definition->objectives},
                             {"progress", QuestSystem::get_objective_progress(entity, quest_id)},
                             {"state", state}});
  }
  return out;
}

} // namespace kasdor
