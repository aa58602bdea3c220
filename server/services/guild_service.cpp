/*
 * Loads the guilds record into the world once and resolves a character's membership against it.
 * ensure_loaded must succeed first, because the lookups read world.guild_state directly. own_guild
 * builds on listed_guild and adds the repair of a stale membership.
 */
#include "server/services/guild_service.hpp"

#include <string>
#include <utility>

#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/world.hpp"
#include "shared/systems/guild_system.hpp"

namespace kasdor {

bool GuildService::ensure_loaded(World& world) {
  if (world.guild_state.loaded())
    return true;
  // Payload builders call this for every spawn: say it once per failing spell, not per call.
  static bool reported = false;
  Loaded<GuildsRecord> read = PersistenceService::load_guilds();
  if (read.unreadable()) {
    if (!reported) {
      Log::error("[Guild] the stored guilds record cannot be read; it is kept and guild requests "
                 "are refused until it is repaired");
    }
    reported = true;
    return false;
  }
  reported = false;
  // A missing record also gets here, carrying the default state from load_guilds; only an
  // unreadable one is turned away above.
  world.guild_state.replace(std::move(read.value));
  return true;
}

const GuildEntry* GuildService::own_guild(World& world, PlayerSession& session) {
  if (const GuildEntry* guild = listed_guild(world, session))
    return guild;
  if (!session.entity)
    return nullptr;
  PlayerEntity& entity = *session.entity;
  // Either leftover is enough: a guild_id of 0 with a rank still set is cleared too.
  if (entity.guild_id != 0 || entity.guild_rank != GuildSystem::NONE) {
    Log::warn("[Guild] " + session.display_name + " held guild_id=" +
              std::to_string(entity.guild_id) + " that lists no such member; cleared");
    entity.guild_id = 0;
    entity.guild_rank = GuildSystem::NONE;
    PersistenceService::save_character_record(world, session);
  }
  return nullptr;
}

const GuildEntry* GuildService::listed_guild(const World& world, const PlayerSession& session) {
  if (!session.entity)
    return nullptr;
  const GuildEntry* guild =
      GuildSystem::find_guild(world.guild_state.record(), session.entity->guild_id);
  // The id alone proves nothing; the guild's own member list must also name the character.
  if (!guild || !GuildSystem::is_member(*guild, session.display_name))
    return nullptr;
  return guild;
}

} // namespace kasdor
