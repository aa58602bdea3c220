#include "server/managers/trade_manager.hpp"

namespace kasdor {

void TradeManager::tick_active_trades(World&, std::int64_t) {}

void TradeManager::cancel_trade_for_entity(World&, std::int64_t, std::string_view) {}

} // namespace kasdor
