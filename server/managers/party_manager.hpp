#pragma once

#include <cstdint>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class PartyManager {
 public:
  // Whether each party is active. Until parties are built it does nothing.
  static void tick_party_activity(World& world);
};

}  // namespace kasdor
