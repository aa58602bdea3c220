#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/variant.hpp"
#include "server/world/outbound_message.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;

// A character's arrival in the world and its departure, every step of each: what the store
// holds becomes a session on its floor, and a session leaves saved (or stays behind as a
// ghost), with what the others are told. Also the moves between floors. The network front
// checks the hand-off token and its refusals, then calls; holds no state.
class PresenceManager {
public:
  // A sign-in: either the character in the world with what its client is sent at once, in
  // order ("auth_result", its own "spawn_player", "world_snapshot"), its announcements queued;
  // or a refusal, which the front sends as the "auth_result", and nothing has changed.
  struct Arrival {
    std::shared_ptr<ClientConnection> connection; // null when refused
    Dictionary refusal;
    std::vector<SharedMessage> replies;
  };
  // The token's character of the token's account, on this peer. The caller has already refused
  // a ghost of the character and any session of the account.
  static Arrival enter_world(World& world, int peer_id, const std::string& character_name,
                             const std::string& account_username);

  enum class Departure {
    DROP,           // the client's connection ended, after a logout or not
    GHOST_RELEASED, // a ghost whose block after fighting players has run out
    GHOST_KILLED,   // a ghost killed by a player
    SHUTDOWN,       // the server stops: nobody is told
  };
  enum class Departed { SAVED, NOT_SAVED, STAYS_AS_GHOST };
  // A drop while a fight with players blocks the logout leaves a ghost: on its floor, out of
  // connections. Every other departure saves the character and takes it out of the world; a
  // drop also removes its connection. scheduler is null when no simulation runs.
  static Departed leave_world(World& world, ClientConnection& connection, Scheduler* scheduler,
                              Departure departure);
  // The last step of every departure, alone: a dead character as respawned, then stamped,
  // saved with its location and out of the world (World::remove_player). No trade, party or
  // notice is touched, nor connections. False when the save failed (it leaves all the same).
  static bool remove_from_world(World& world, ClientConnection& connection, Scheduler* scheduler);

  // Ends any walk and puts the player on the tile centre of new_position: on its own floor as a
  // teleport, on another as a despawn there and a spawn on the new one. An unknown floor changes
  // nothing.
  static void move_player_to_floor(World& world, ClientConnection& connection,
                                   const std::string& new_floor_id, Vector2 new_position);
};

} // namespace kasdor
