#include "shared/systems/party_system.hpp"

#include "shared/entities/party.hpp"

namespace kasdor {

bool PartySystem::is_leader(const Party& party, std::int64_t entity_id) {
  if (party.member_entity_ids.empty())
    return false;
  const Variant& first = party.member_entity_ids.front();
  return first.is_int() && first.as_int() == entity_id;
}

} // namespace kasdor
