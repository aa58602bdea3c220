#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.hpp"

namespace kasdor {

// One face-to-face trade between side A (who asked) and side B.
struct TradeSession {
  enum class State : std::int64_t { REQUESTED = 0, TRADING = 1, COMPLETED = 2, CANCELLED = 3 };

  std::int64_t session_id = -1;
  std::int64_t player_a_entity_id = -1;
  std::string player_a_name;
  std::int64_t player_b_entity_id = -1;
  std::string player_b_name;
  State state = State::REQUESTED;
  std::int64_t created_at_ms = 0;
  std::int64_t last_activity_ms = 0;
  bool confirmed_a = false;
  bool confirmed_b = false;
  Array items_a; // ItemEntry copies, each with an integer _trade_uid
  Array items_b;
  std::int64_t next_offer_uid = 1; // one counter for both sides
  std::int64_t gold_a = 0;         // taken out of A's wallet while offered
  std::int64_t gold_b = 0;

  Dictionary to_dict() const;
  void apply_dict(const Dictionary& d);
};

} // namespace kasdor
