#include "server/managers/party_manager.hpp"

namespace kasdor {

void PartyManager::tick_party_activity(World&) {}

void PartyManager::leave_party_for_entity(World&, std::int64_t, std::string_view) {}

}  // namespace kasdor
