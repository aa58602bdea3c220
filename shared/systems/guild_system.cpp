#include "shared/systems/guild_system.hpp"

#include "platform/readers.hpp"
#include "platform/text.hpp"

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

bool GuildSystem::is_member(const Dictionary& guild, std::string_view name) {
  for (const Variant& entry : readers::read_array(guild, "members")) {
    if (entry.is_dictionary() &&
        text::equals_ignoring_case(readers::read_string(entry.as_dictionary(), "name"), name)) {
      return true;
    }
  }
  return false;
}

} // namespace kasdor
