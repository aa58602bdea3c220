#pragma once

#include "shared/entities/guild_record.hpp"

namespace kasdor {

class World;
struct PlayerSession;

// The guilds' record on the store and the character's membership as the guilds record sees it.
class GuildService {
public:
  // Loads the guild state into the world on first use. False while the stored record exists
  // but cannot be read: the state stays unloaded (never the empty state, which a later save
  // would write over every guild) and the next call tries again.
  static bool ensure_loaded(World& world);

  // The live entry of the guild that the character's guild_id names and that lists the
  // character by name; null otherwise. A guild_id or rank left on a character that no guild
  // lists is cleared and saved, with a warning. Call after ensure_loaded succeeded.
  static const GuildEntry* own_guild(World& world, PlayerSession& session);
  // The same test without any repair (payload builders and the guild chat).
  static const GuildEntry* listed_guild(const World& world, const PlayerSession& session);
};

} // namespace kasdor
