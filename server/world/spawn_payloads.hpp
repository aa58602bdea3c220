#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.hpp"
#include "server/world/spawn_message_cache.hpp"

namespace kasdor {

class World;
struct ServerMonster;
struct ServerNpc;
struct GroundItemBag;
struct ClientConnection;
struct PlayerSession;
struct PlayerEntity;

// The guild tag in a player's spawn payloads; without a guild: false, "" and white.
struct GuildFields {
  bool in_guild = false;
  std::string abbreviation;
  Color shield_color; // white
};

// What a client is told when a monster, an NPC, a ground bag or a player comes into its view,
// and the own character's payload at sign-in. The guild tag comes from the caller, which may
// have to load the guild state first (PlayerSpawns does).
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

  // A player as everyone sees it, its own client too when it arrives on a floor: every field
  // but the entity id is a PuppetSpawnKey's.
  static Dictionary player_puppet_payload(const World& world, const ClientConnection& connection,
                                          GuildFields guild);
  // "spawn_player" with that payload, shared through the frame's cache.
  static SharedMessage player_spawn_message(World& world, const ClientConnection& connection,
                                            GuildFields guild);
  // The own character at sign-in: the puppet's fields (but the party's) and its own keys.
  static Dictionary player_own_payload(const World& world, const ClientConnection& connection,
                                       GuildFields guild);

  // Parts of the own payload, also pushed on their own.
  static Dictionary stats_payload(const PlayerEntity& entity, const PlayerSession& session);
  static Dictionary stamina_payload(const PlayerEntity& entity);
  // The started quests and those whose objectives are met, each with its definition.
  static Array active_quests_payload(const World& world, const PlayerEntity& entity);
};

} // namespace kasdor
