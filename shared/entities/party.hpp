#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

// One party; the leader is whoever stands first in member_entity_ids.
struct Party {
  std::int64_t id = -1;
  Array member_entity_ids; // integers
  bool shared_exp_enabled = false;
  std::int64_t created_at_ms = 0;
  bool is_active = true;
  std::int64_t total_xp_gained = 0;
  std::int64_t total_gold_gained = 0;
  Dictionary looted_items; // item name -> quantity

  Dictionary to_dict() const;
  void apply_dict(const Dictionary& d);
};

// A pending invitation, held under the invited player's entity id.
struct PartyInvite {
  std::int64_t from_entity_id = -1;
  std::int64_t expires_at_ms = 0; // monotonic; still valid at exactly this instant
};

} // namespace kasdor
