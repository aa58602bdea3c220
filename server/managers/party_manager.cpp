#include "server/managers/party_manager.hpp"

namespace kasdor {

void PartyManager::tick_party_activity(World&) {}

}  // namespace kasdor
