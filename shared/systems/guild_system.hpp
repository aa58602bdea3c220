#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// Rules of guilds over the guild state (the shape of the stored guilds record).
class GuildSystem {
public:
  // {guilds: [], next_guild_id: 1}
  static Dictionary default_state();
  // The GuildEntry whose guild_id is the id; empty for id 0 or when there is none.
  static Dictionary find_guild(const Dictionary& state, std::int64_t guild_id);
  // True when a member entry of the guild has that name, letter case aside.
  static bool is_member(const Dictionary& guild, std::string_view name);
};

} // namespace kasdor
