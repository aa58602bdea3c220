#include "server/services/guild_service.hpp"

namespace kasdor {

void GuildService::ensure_loaded(World&) {}

} // namespace kasdor
