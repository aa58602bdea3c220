/*
 * Creates the market window once, in the HUD step, hangs it in the HUD's top layer and hands later
 * open requests to it.
 */
#include "client/ui/market/market_window_component.hpp"

#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/market/market_window.hpp"
#include "engine/visual.hpp"

namespace kasdor {

void MarketWindowComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step != Step::BUILD_HUD || _window)
    return;
  auto* hud = scene.find_component<PlayerHudComponent>();
  if (!hud || !hud->top_ui_layer())
    return;
  auto window = std::make_shared<MarketWindow>(client);
  window->player = &scene;
  // The raw pointer is taken before the move empties `window`; it serves as the built-already mark
  // for later steps.
  _window = window.get();
  hud->top_ui_slot(PlayerHudComponent::TopPanel::MARKET)->add_child(std::move(window));
  scene.add_ui_panel(*_window);
}

void MarketWindowComponent::open_market_window(std::int64_t npc_id) {
  if (_window)
    _window->open(npc_id);
}

} // namespace kasdor
