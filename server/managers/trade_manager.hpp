#pragma once

#include <cstdint>
#include <string_view>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class TradeManager {
public:
  // Trade time-outs and pair checks. Until trades are built it does nothing.
  static void tick_active_trades(World& world, std::int64_t now_ms);
  // Cancels the entity's trade, if any, giving both sides back their offers. Until trades are
  // built there is none to cancel.
  static void cancel_trade_for_entity(World& world, std::int64_t entity_id,
                                      std::string_view reason);
};

} // namespace kasdor
