#include "server/managers/guild_manager.hpp"

namespace kasdor {

void GuildManager::ensure_loaded(World&) {}

} // namespace kasdor
