#include "client/app/player_scene_setup.hpp"

#include "client/app/settings_adapters.hpp"
#include "client/managers/map_manager.hpp"
#include "client/player/player_results.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hud/hud_bars.hpp"
#include "client/ui/hud/player_hud.hpp"
#include "client/ui/items/item_panels.hpp"
#include "client/ui/market/market_window_component.hpp"
#include "client/ui/npc/player_npc_panels.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/social/social_panels.hpp"
#include "client/ui/trade/trade_panel_component.hpp"

namespace kasdor {

std::vector<PlayerSceneSetup::ComponentFactory> PlayerSceneSetup::default_components() {
  // One line per piece of the scene that lives in its own feature folder. The panels enter the
  // top layer in this order, which is their drawing order where two overlap.
  return {
      // First: the others put their panels on its top layer and use its buttons.
      component<PlayerHud>(),
      component<HudControlsComponent>(),
      component<SettingsPanelComponent>(SettingsAdapters::game_options()),
      component<SocialPanels>(),
      component<TradePanelComponent>(),
      component<MarketWindowComponent>(),
      component<ItemPanels>(),
      component<HudBars>(),
      component<PlayerResults>(),
      component<PlayerNpcPanels>(),
      // After the HUD: adds only the hotkey buttons the HUD has not placed.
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
