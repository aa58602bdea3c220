#include "shared/systems/guild_system.hpp"

namespace kasdor {

Dictionary GuildSystem::find_guild(const Dictionary&, std::int64_t) { return {}; }

}  // namespace kasdor
