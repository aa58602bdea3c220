/*
 * Reports the lapse of an announced supporter status once, by clearing the flag it tests.
 */
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

bool SupporterSystem::tick_expiry(SupporterStatus& status, std::int64_t now) {
  if (!status.supporter_broadcast_active || is_supporter(status.supporter_expires_at, now))
    return false;
  status.supporter_broadcast_active = false;
  return true;
}

} // namespace kasdor
