#pragma once

namespace kasdor {

class World;
struct PlayerSession;

// What a floor is told when a player's look changes: its outfit and its supporter mark. Each
// goes to every client on the floor.
class AppearanceBroadcasts {
public:
  // "player_outfit_update" with the character's current outfit.
  static void outfit(World& world, const PlayerSession& session);
  // "player_supporter_state" with the given value.
  static void supporter_state(World& world, const PlayerSession& session, bool is_supporter);
};

} // namespace kasdor
