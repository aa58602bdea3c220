/*
 * Hands a new item list to the scene's inventory manager, or drops it without one, and reads the
 * entity id from the session singleton.
 */
#include "client/player/player_scene_relay.hpp"

#include "client/managers/inventory_manager.hpp"
#include "client/network/network_session.hpp"

namespace kasdor {

void PlayerSceneRelay::replace_backpack(PlayerScene& scene, const Array& items) {
  if (InventoryManager* inventory = scene.inventory_manager)
    inventory->replace_items(items);
}

std::int64_t PlayerSceneRelay::own_entity_id() {
  NetworkSession* s = NetworkSession::instance();
  return s ? s->player_entity_id : -1;
}

} // namespace kasdor
