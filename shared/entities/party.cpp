/*
 * Writes a party to a dictionary and reads it back under the same eight keys. Reading lays the
 * dictionary over the existing party: a missing or mistyped key leaves its field as it was.
 */
#include "shared/entities/party.hpp"

#include "shared/entities/record_fields.hpp"

namespace kasdor {

Dictionary Party::to_dict() const {
  return Dictionary{{"id", id},
                    {"member_entity_ids", member_entity_ids},
                    {"shared_exp_enabled", shared_exp_enabled},
                    {"created_at_ms", created_at_ms},
                    {"is_active", is_active},
                    {"total_xp_gained", total_xp_gained},
                    {"total_gold_gained", total_gold_gained},
                    {"looted_items", looted_items}};
}

void Party::apply_dict(const Dictionary& d) {
  using namespace record_fields;
  take(d, "id", id);
  // One element that is no integer, as in [7, "x", 9], drops the whole list.
  take_ints(d, "member_entity_ids", member_entity_ids);
  take(d, "shared_exp_enabled", shared_exp_enabled);
  take(d, "created_at_ms", created_at_ms);
  take(d, "is_active", is_active);
  take(d, "total_xp_gained", total_xp_gained);
  take(d, "total_gold_gained", total_gold_gained);
  take(d, "looted_items", looted_items);
}

} // namespace kasdor
