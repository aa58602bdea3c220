#pragma once

#include "platform/variant.hpp"

namespace kasdor {

// Rules of guilds over the guild state (the shape of the stored guilds record).
class GuildSystem {
 public:
  // {guilds: [], next_guild_id: 1}
  static Dictionary default_state();
};

}  // namespace kasdor
