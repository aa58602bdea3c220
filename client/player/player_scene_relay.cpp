#include "client/player/player_scene_relay.hpp"

#include "client/managers/inventory_manager.hpp"
#include "client/network/network_session.hpp"

namespace kasdor {

void PlayerSceneRelay::replace_backpack(PlayerScene& scene, const Array& items) {
  InventoryManager* inventory = scene.inventory_manager;
  if (!inventory)
    return;
  inventory->set_items(items);
  inventory->update_ui();
  // The fixed hotkeys' potion counter listens here (connected at the scene's start-up).
  inventory->inventory_changed.emit();
}

std::int64_t PlayerSceneRelay::own_entity_id() {
  NetworkSession* s = NetworkSession::instance();
  return s ? s->player_entity_id : -1;
}

} // namespace kasdor
