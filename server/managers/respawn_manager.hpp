#pragma once

#include "platform/variant.hpp"
#include "shared/systems/experience_system.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct PlayerSession;

// "respawn_request": brings a dead player back on the default floor with the death penalties.
class RespawnManager {
public:
  static constexpr double LOOT_DESPAWN_SEC = 60.0;

  // The respawn_result; a player who is not dead is refused with "not_dead" and nothing changes.
  static Dictionary handle_respawn(World& world, ClientConnection& connection,
                                   const Dictionary& payload, Scheduler* scheduler = nullptr);

  // A dead character that leaves the world (a drop, a logout, a ghost released or killed, the
  // shutdown) leaves as if it had respawned first: the same penalties, a skulled backpack on the
  // floor where it fell. True when it was dead; nothing happens to a living character.
  static bool apply_death_on_leaving(World& world, ClientConnection& connection,
                                     Scheduler* scheduler);
  // Where a respawn puts a character, without entering it into that floor: for one that has
  // left the world dead, which is stored there.
  static void move_to_respawn_place(PlayerSession& session);

private:
  // The penalties of a death, in place: a red or black skull's backpack on the ground where the
  // player lies, the kill record after a death by a player, the experience; then the stats
  // anew and health and mana full (1 health while a black skull stays).
  static XpLossResult apply_death_penalties(World& world, ClientConnection& connection,
                                            Scheduler* scheduler);
};

} // namespace kasdor
