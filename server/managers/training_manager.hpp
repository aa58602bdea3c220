#pragma once

#include <cstdint>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class TrainingManager {
 public:
  // The training room's per-tick countdown. Until training is built it does nothing.
  static void tick_player(World& world, ClientConnection& connection, MapInstance& instance,
                          double delta, std::int64_t now_ms);
};

}  // namespace kasdor
