#include "shared/systems/guild_system.hpp"

namespace kasdor {

Dictionary GuildSystem::default_state() {
  return Dictionary{{"guilds", Array{}}, {"next_guild_id", 1}};
}

}  // namespace kasdor
