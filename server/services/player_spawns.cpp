/*
 * Looks up the character's guild tag afresh on each call and hands it to SpawnPayloads, which
 * builds the payload or message; connection.session must be set, since the lookup and the builders
 * work from it.
 */
#include "server/services/player_spawns.hpp"

#include "server/entities/player_session.hpp"
#include "server/services/guild_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/spawn_payloads.hpp"
#include "server/world/world.hpp"

namespace kasdor {

namespace {

// A guild_id that names no guild, or one that does not list the character, shows no tag.
GuildFields guild_fields(World& world, const PlayerSession& session) {
  // Has to come before the lookup: listed_guild searches the guild state, and a spawn may be the
  // first thing to need it.
  GuildService::ensure_loaded(world);
  GuildFields out;
  const GuildEntry* guild = GuildService::listed_guild(world, session);
  if (!guild)
    return out;
  out.in_guild = true;
  out.abbreviation = guild->abbreviation;
  out.shield_color = guild->shield_color;
  return out;
}

} // namespace

Dictionary PlayerSpawns::puppet_payload(World& world, const ClientConnection& connection) {
  return SpawnPayloads::player_puppet_payload(world, connection,
                                              guild_fields(world, *connection.session));
}

SharedMessage PlayerSpawns::spawn_message(World& world, const ClientConnection& connection) {
  // The tag is worked out before SpawnPayloads is entered, so a message reused from the cache
  // still costs one guild lookup.
  return SpawnPayloads::player_spawn_message(world, connection,
                                             guild_fields(world, *connection.session));
}

Dictionary PlayerSpawns::own_payload(World& world, const ClientConnection& connection) {
  return SpawnPayloads::player_own_payload(world, connection,
                                           guild_fields(world, *connection.session));
}

} // namespace kasdor
