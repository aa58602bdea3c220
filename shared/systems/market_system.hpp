#pragma once

#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// Rules of the world's one market board.
class MarketSystem {
public:
  // The only status that is listed and stored.
  static constexpr std::string_view STATUS_ACTIVE = "active";

  // {offers: [], history: [], next_offer_id: 1}
  static Dictionary default_state();
};

} // namespace kasdor
