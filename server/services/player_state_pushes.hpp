#pragma once

namespace kasdor {

class World;
struct ClientConnection;

// What a player's own client is told of its character's state, each to that client alone:
// "stats_update", "stamina_update", "skills_update" and "hunt_helper_update".
class PlayerStatePushes {
public:
  static void stats(World& world, const ClientConnection& connection);
  static void stamina(World& world, const ClientConnection& connection);
  static void skills(World& world, const ClientConnection& connection);
  static void hunt_helper_state(World& world, const ClientConnection& connection);
};

} // namespace kasdor
