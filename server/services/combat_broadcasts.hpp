#pragma once

#include <cstdint>
#include <string>

namespace kasdor {

class World;
struct ClientConnection;
struct MapInstance;
struct PlayerSession;
struct Entity;

// What a floor is told of fights: the hit points after a strike or a heal, and the states that
// fights bring or forbid (the shown combat state, login protection, the protection zone). Each
// goes to every client on the floor.
class CombatBroadcasts {
public:
  // "entity_damaged" with the hit points after the strike or heal.
  static void entity_damaged(World& world, std::int64_t entity_id, const Entity& entity,
                             const std::string& floor_id);
  // "player_state_update" with the character's current combat_state.
  static void combat_state(World& world, const PlayerSession& session);
  static void login_protect_state(World& world, const PlayerSession& session, bool is_protected);
  // The protection-zone flag after the tile the player stands on (PlayerStateSystem), a change
  // told to the floor; true when it changed.
  static bool update_pz_state(World& world, ClientConnection& connection, MapInstance& instance);
};

} // namespace kasdor
