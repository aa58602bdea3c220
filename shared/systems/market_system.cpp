#include "shared/systems/market_system.hpp"

namespace kasdor {

Dictionary MarketSystem::default_state() {
  return Dictionary{{"offers", Array{}}, {"history", Array{}}, {"next_offer_id", 1}};
}

} // namespace kasdor
