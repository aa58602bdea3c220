/*
 * On the BUILD_HUD step, creates the trade panel once, hands it the scene's parts and hangs it in
 * the HUD, keeping only a raw pointer.
 */
#include "client/ui/trade/trade_panel_component.hpp"

#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/trade/trade_panel.hpp"
#include "engine/panel.hpp"
#include "engine/visual.hpp"

namespace kasdor {

void TradePanelComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step == Step::BUILD_HUD)
    build(scene, client);
}

TradeRequester* TradePanelComponent::trade_requester() const { return _panel; }

void TradePanelComponent::build(PlayerScene& scene, NetworkClient* client) {
  if (_panel)
    return;
  auto* hud = scene.find_component<PlayerHudComponent>();
  if (!hud || !hud->top_ui_layer())
    return;
  auto panel = std::make_shared<TradePanel>(client);
  // These must be set before add_child, since the panel builds itself on entering the interface.
  panel->player = &scene;
  panel->inventory_manager = scene.inventory_manager;
  panel->tooltip_manager = scene.tooltip_manager;
  _panel = panel.get();
  hud->top_ui_slot(PlayerHudComponent::TopPanel::TRADE)->add_child(std::move(panel));
  // window() and popup() dereference pointers that exist only once the panel was built.
  scene.add_ui_panel(*_panel, &_panel->window());
  hud->add_question(_panel->popup());
}

} // namespace kasdor
