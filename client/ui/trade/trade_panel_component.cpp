#include "client/ui/trade/trade_panel_component.hpp"

#include "client/ui/hud/player_hud.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/trade/trade_panel.hpp"
#include "engine/visual.hpp"

namespace kasdor {

std::shared_ptr<PlayerSceneComponent> make_trade_panel_component() {
  return std::make_shared<TradePanelComponent>();
}

void TradePanelComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step == Step::BUILD_HUD)
    build(scene, client);
  if (step >= Step::BUILD_HUD)
    hand_to_player_info(scene);
}

void TradePanelComponent::hand_to_player_info(PlayerScene& scene) {
  if (_handed || !_panel)
    return;
  auto* controls = scene.find_component<HudControlsComponent>();
  if (controls && controls->player_info_panel()) {
    controls->player_info_panel()->trade_panel = _panel;
    _handed = true;
  }
}

void TradePanelComponent::build(PlayerScene& scene, NetworkClient* client) {
  if (_panel)
    return;
  auto* hud = scene.find_component<PlayerHud>();
  if (!hud || !hud->top_ui_layer())
    return;
  auto panel = std::make_shared<TradePanel>(client);
  panel->player = &scene;
  panel->inventory_manager = scene.inventory_manager;
  panel->tooltip_manager = scene.tooltip_manager;
  _panel = panel.get();
  hud->top_ui_layer()->add_child(std::move(panel));
  hud->_trade_panel = _panel;
}

} // namespace kasdor
