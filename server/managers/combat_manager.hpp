#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;

// "attack_request": a player's weapon attack on a monster or on another player. The strike
// itself and what follows a kill are the CombatStrikes that spells share.
class CombatManager {
public:
  // A kill's respawn (its delay when the monster has none of its own, and half the side of the
  // square it looks in) and how long its loot bag lies.
  static constexpr double RESPAWN_DELAY_SEC = 15.0;
  static constexpr double RESPAWN_POSITION_JITTER = 64.0;
  static constexpr double LOOT_DESPAWN_SEC = 60.0;

  // A weapon attack on a monster or a player: {ok, reason} or the hit's result.
  static Dictionary handle_attack(World& world, ClientConnection& connection,
                                  const Dictionary& payload, Scheduler& scheduler);
};

} // namespace kasdor
