/*
 * Carries a trade to and from a dictionary, with both sides' items, gold and confirmations under
 * separate keys. Reading changes only the fields whose key holds a value of the right type.
 */
#include "shared/entities/trade_session.hpp"

#include "shared/entities/record_fields.hpp"

namespace kasdor {

Dictionary TradeSession::to_dict() const {
  return Dictionary{{"session_id", session_id},
                    {"player_a_entity_id", player_a_entity_id},
                    {"player_a_name", player_a_name},
                    {"player_b_entity_id", player_b_entity_id},
                    {"player_b_name", player_b_name},
                    {"state", static_cast<std::int64_t>(state)},
                    {"created_at_ms", created_at_ms},
                    {"last_activity_ms", last_activity_ms},
                    {"confirmed_a", confirmed_a},
                    {"confirmed_b", confirmed_b},
                    {"items_a", items_a},
                    {"items_b", items_b},
                    {"next_offer_uid", next_offer_uid},
                    {"gold_a", gold_a},
                    {"gold_b", gold_b}};
}

void TradeSession::apply_dict(const Dictionary& d) {
  using namespace record_fields;
  take(d, "session_id", session_id);
  take(d, "player_a_entity_id", player_a_entity_id);
  take(d, "player_a_name", player_a_name);
  take(d, "player_b_entity_id", player_b_entity_id);
  take(d, "player_b_name", player_b_name);
  // Starts from the current state, so a missing or mistyped key assigns the same state again. A
  // number outside 0 to 3, such as 7, is skipped, which keeps `state` one of the named values. A
  // state added after CANCELLED needs a higher upper bound here, or it would not be read back.
  std::int64_t s = static_cast<std::int64_t>(state);
  take(d, "state", s);
  if (s >= 0 && s <= 3)
    state = static_cast<State>(s);
  take(d, "created_at_ms", created_at_ms);
  take(d, "last_activity_ms", last_activity_ms);
  take(d, "confirmed_a", confirmed_a);
  take(d, "confirmed_b", confirmed_b);
  take(d, "items_a", items_a);
  take(d, "items_b", items_b);
  take(d, "next_offer_uid", next_offer_uid);
  take(d, "gold_a", gold_a);
  take(d, "gold_b", gold_b);
}

} // namespace kasdor
