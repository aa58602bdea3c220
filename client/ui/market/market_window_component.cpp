#include "client/ui/market/market_window_component.hpp"

#include "client/ui/hud/player_hud.hpp"
#include "client/ui/market/market_window.hpp"
#include "engine/visual.hpp"

namespace kasdor {

std::shared_ptr<PlayerSceneComponent> make_market_window_component() {
  return std::make_shared<MarketWindowComponent>();
}

void MarketWindowComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step != Step::BUILD_HUD || _window)
    return;
  auto* hud = scene.find_component<PlayerHud>();
  if (!hud || !hud->top_ui_layer())
    return;
  auto window = std::make_shared<MarketWindow>(client);
  window->player = &scene;
  _window = window.get();
  hud->top_ui_layer()->add_child(std::move(window));
  hud->_market_window = _window;
  MarketWindow* w = _window;
  hud->open_market_window = [w](std::int64_t npc_id) { w->open(npc_id); };
}

} // namespace kasdor
