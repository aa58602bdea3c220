#include "shared/systems/supporter_system.hpp"

namespace kasdor {

bool SupporterSystem::tick_expiry(PlayerSession&, std::int64_t) { return false; }

} // namespace kasdor
