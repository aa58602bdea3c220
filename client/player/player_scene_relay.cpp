#include "client/player/player_scene_relay.hpp"

#include "client/managers/inventory_manager.hpp"
#include "client/network/network_session.hpp"

namespace kasdor {

void PlayerSceneRelay::refresh(PlayerScene& scene, PlayerSceneComponent::Refresh what) {
  // A copy: a component may be added while the list is walked.
  auto components = scene.components();
  for (const auto& c : components)
    c->refresh(scene, what);
}

void PlayerSceneRelay::apply_quest_events(PlayerScene& scene, const Array& events) {
  auto components = scene.components();
  for (const auto& c : components)
    c->apply_quest_events(scene, events);
}

void PlayerSceneRelay::replace_backpack(PlayerScene& scene, const Array& items) {
  if (InventoryManager* inventory = scene.inventory_manager)
    inventory->replace_items(items);
}

std::int64_t PlayerSceneRelay::own_entity_id() {
  NetworkSession* s = NetworkSession::instance();
  return s ? s->player_entity_id : -1;
}

} // namespace kasdor
