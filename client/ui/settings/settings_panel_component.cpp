/*
 * Assembles the settings panel during the HUD step of the player scene's start-up and hands it to
 * the scene. The collaborators are filled in before the panel joins the tree, because its own
 * start-up reads them. Registration with the scene comes last, as the window it passes on exists
 * only after the panel's on_ready has run.
 */
#include "client/ui/settings/settings_panel_component.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "engine/button.hpp"

namespace kasdor {

SettingsPanelComponent::SettingsPanelComponent() = default;
SettingsPanelComponent::SettingsPanelComponent(Options options) : _options(std::move(options)) {}

void SettingsPanelComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step != Step::BUILD_HUD)
    return;
  PlayerHudComponent* hud = scene.find_component<PlayerHudComponent>();
  SettingsPanel::Options o;
  o.session = _options.session;
  o.save_path = _options.save_path;
  // The options keep this as a weak pointer, so the panel does not hold the link alive.
  if (client)
    o.client = std::static_pointer_cast<NetworkClient>(client->shared());
  auto panel = std::make_shared<SettingsPanel>(o);
  SettingsPanel::Collaborators& c = panel->collaborators;
  // Without a HUD or a gear the pointer stays empty, and the panel starts up without a gear
  // gesture.
  if (hud && hud->hud().gear_button)
    c.gear_button = hud->hud().gear_button->shared();
  const Adapters& adapters = _options.adapters;
  if (adapters.hotkey_bar)
    c.hotkey_bar = adapters.hotkey_bar(scene);
  if (scene.targeting_manager)
    c.targeting_manager = scene.targeting_manager->shared();
  if (scene.stats_manager)
    c.stats_manager = scene.stats_manager->shared();
  if (adapters.touch_joystick)
    c.touch_joystick = adapters.touch_joystick(scene);
  if (adapters.minimap)
    c.minimap = adapters.minimap(scene);
  if (adapters.chat_panel)
    c.chat_panel = adapters.chat_panel(scene);
  // The scene outlives the panel (it is its child), but check anyway.
  LifetimeToken scene_life = scene.lifetime();
  PlayerScene* s = &scene;
  // Setting this callback is also what makes the panel's has_player() true.
  c.close_all_ui_panels = [scene_life, s] {
    if (!scene_life.expired())
      s->close_all_ui_panels();
  };
  c.apply_ui_panels_opacity = [scene_life, s](float alpha) {
    if (!scene_life.expired())
      s->apply_ui_panels_opacity(alpha);
  };
  // A plain pointer for later lookups; ownership passes to the layer the panel is added to.
  _panel = panel.get();
  Node* slot = hud ? hud->top_ui_slot(PlayerHudComponent::TopPanel::SETTINGS) : nullptr;
  // Without a HUD or a slot for it the panel hangs directly on the scene.
  Node* layer = slot ? slot : &scene;
  layer->add_child(panel);
  // The gear is drawn over the open panel, wherever it was dragged, so it can close it again.
  scene.add_ui_panel(*_panel, _panel->panel(), _panel->gear());
}

} // namespace kasdor
