#include "server/managers/hunt_helper_manager.hpp"

namespace kasdor {

void HuntHelperManager::tick(World&, ClientConnection&, MapInstance&, std::int64_t, std::int64_t,
                             Scheduler&) {}

} // namespace kasdor
