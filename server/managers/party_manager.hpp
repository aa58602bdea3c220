#pragma once

#include <cstdint>
#include <string_view>

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

class PartyManager {
 public:
  // Whether each party is active. Until parties are built it does nothing.
  static void tick_party_activity(World& world);
  // Drops the entity's party invitations and takes it out of its party. Until parties are
  // built there is nothing to leave.
  static void leave_party_for_entity(World& world, std::int64_t entity_id, std::string_view reason);
};

}  // namespace kasdor
