#pragma once

#include <cstdint>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class HuntHelperManager {
public:
  // The hunt helper's turn for one player. Until the hunt helper is built it does nothing.
  static void tick(World& world, ClientConnection& connection, MapInstance& instance,
                   std::int64_t now_ms, std::int64_t now_unix, Scheduler& scheduler);
};

} // namespace kasdor
