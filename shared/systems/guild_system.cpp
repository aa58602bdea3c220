#include "shared/systems/guild_system.hpp"

namespace kasdor {

Dictionary GuildSystem::default_state() {
  return Dictionary{{"guilds", Array{}}, {"next_guild_id", 1}};
}

Dictionary GuildSystem::find_guild(const Dictionary& state, std::int64_t guild_id) {
  if (guild_id == 0)
    return {};
  const Variant& guilds = state.get("guilds");
  if (!guilds.is_array())
    return {};
  for (const Variant& entry : guilds.as_array()) {
    if (entry.is_dictionary() && entry.as_dictionary().get("guild_id").to_int(0) == guild_id) {
      return entry.as_dictionary();
    }
  }
  return {};
}

} // namespace kasdor
