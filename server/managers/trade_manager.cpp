#include "server/managers/trade_manager.hpp"

namespace kasdor {

void TradeManager::tick_active_trades(World&, std::int64_t) {}

}  // namespace kasdor
