#pragma once

#include <cstdint>

namespace kasdor {

struct Party;

class PartySystem {
public:
  // The first member leads; an empty party has no leader.
  static bool is_leader(const Party& party, std::int64_t entity_id);
};

} // namespace kasdor
