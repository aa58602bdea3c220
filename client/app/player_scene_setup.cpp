#include "client/app/player_scene_setup.hpp"

#include "client/app/settings_adapters.hpp"
#include "client/managers/map_manager.hpp"
#include "client/player/player_results_component.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/items/item_panels_component.hpp"
#include "client/ui/market/market_window_component.hpp"
#include "client/ui/npc/npc_panels_component.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/social/social_panels_component.hpp"
#include "client/ui/trade/trade_panel_component.hpp"

namespace kasdor {

std::vector<PlayerSceneSetup::ComponentFactory> PlayerSceneSetup::default_components() {
  // One line per piece of the scene, each in its own feature folder. Within a step they run in
  // this order, and the nodes they add to the HUD layer draw in it: a piece added later is drawn
  // over one added earlier where the two overlap (the open chat and the scene's windows are then
  // raised over the HUD's pieces). The top layer keeps one place per panel in its own order.
  return {
      // First: the others build on its top layer and its HUD nodes (gear, missions) at BUILD_HUD.
      component<PlayerHudComponent>(),
      // The joystick and the minimap under the item panels on the HUD layer; the quest log and
      // the player popup on the top layer.
      component<HudControlsComponent>(),
      component<SettingsPanelComponent>(SettingsAdapters::game_options()),
      component<SocialPanelsComponent>(),
      component<TradePanelComponent>(),
      component<MarketWindowComponent>(),
      component<ItemPanelsComponent>(),
      component<HudBarsComponent>(),
      component<PlayerResultsComponent>(),
      component<NpcPanelsComponent>(),
      // After the HUD: adds at BUILD_HUD only the hotkey buttons the HUD has not placed.
      component<HotkeysComponent>(),
  };
}

void PlayerSceneSetup::install(MapManager& maps) { install(maps, default_components()); }

void PlayerSceneSetup::install(MapManager& maps, std::vector<ComponentFactory> components) {
  maps.make_player_scene = [components = std::move(components)]() -> std::shared_ptr<Node> {
    return make(components);
  };
}

std::shared_ptr<PlayerScene>
PlayerSceneSetup::make(const std::vector<ComponentFactory>& components) {
  PlayerScene::Options options;
  for (const ComponentFactory& f : components)
    if (f)
      options.components.push_back(f());
  return PlayerScene::create(std::move(options));
}

} // namespace kasdor
