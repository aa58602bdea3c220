#pragma once

#include <cstdint>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class TradeManager {
 public:
  // Trade time-outs and pair checks. Until trades are built it does nothing.
  static void tick_active_trades(World& world, std::int64_t now_ms);
};

}  // namespace kasdor
