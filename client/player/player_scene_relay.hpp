#pragma once

#include "client/player/player_scene.hpp"

namespace kasdor {

// Calls that the server results and the NPC panels make on the player scene.
class PlayerSceneRelay {
public:
  // A new backpack: the inventory view, the potion counter and every listener hear of it.
  static void replace_backpack(PlayerScene& scene, const Array& items);
  // The own entity id of the session (-1 without one).
  static std::int64_t own_entity_id();
};

} // namespace kasdor
