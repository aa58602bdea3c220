/*
 * Builds the touch joystick, minimap, quest log and player info popup of a player scene and wires
 * them to it. The scene drives this through on_start_up: the HUD step has to come first, because
 * the later steps work on the popup that build creates. Ownership goes to the nodes passed to
 * add_child, and only raw pointers are kept here. An inspect request from click targeting ends in
 * the popup's open.
 */
#include "client/ui/panels/hud_controls_component.hpp"

#include "client/player/targeting_manager.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/panels/quest_log_panel.hpp"
#include "client/ui/panels/touch_joystick.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"

namespace kasdor {

HudControlsComponent::HudControlsComponent() = default;
HudControlsComponent::HudControlsComponent(Options options) : _options(std::move(options)) {}
HudControlsComponent::~HudControlsComponent() = default;

// With no data_dir this returns an empty path, not the bare file name, so the receiving control
// picks its own default; Minimap does that with an empty save_path.
std::filesystem::path HudControlsComponent::file(const char* name) const {
  return _options.data_dir.empty() ? std::filesystem::path{} : _options.data_dir / name;
}

void HudControlsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  if (step == Step::BUILD_HUD) {
    build(scene, client);
  } else if (step == Step::CONNECT_BUTTONS) {
    find_trade_requester(scene);
  } else if (step == Step::CONNECT_TARGETING && scene.targeting_manager) {
    // The connection is tied to _life, which goes with this component, because the lambda captures
    // this.
    scene.targeting_manager->player_inspect_requested.connect(
        LifetimeToken(_life), [this](Node& node) { _on_player_inspect_requested(node); });
  }
}

// Needs the popup from build. If the popup or the source is missing nothing is set, and the popup
// ignores its Trade button while trade_panel is null.
void HudControlsComponent::find_trade_requester(PlayerScene& scene) {
  auto* source = scene.find_component<TradeRequesterSource>();
  if (_player_info && source)
    _player_info->trade_panel = source->trade_requester();
}

void HudControlsComponent::_on_player_inspect_requested(Node& node) {
  if (_player_info)
    _player_info->open(node);
}

namespace {
// The panel's place in the HUD's top layer, or the stand-in layer without a HUD.
Node& slot(PlayerHudComponent* hud, PlayerHudComponent::TopPanel panel, Layer& fallback) {
  // top_ui_slot can give null even when there is a HUD, so both cases end in the fallback layer.
  Node* s = hud ? hud->top_ui_slot(panel) : nullptr;
  return s ? *s : fallback;
}
} // namespace

void HudControlsComponent::build(PlayerScene& scene, NetworkClient* client) {
  PlayerHudComponent* hud = scene.find_component<PlayerHudComponent>();
  Layer* hud_layer = scene.canvas_layer;
  // The top layer is the HUD component's; without one the panels get a layer of their own.
  Layer* top = hud ? hud->top_ui_layer() : nullptr;
  if (!top) {
    // The raw pointer is used until the end of build, so the layer has to join the scene before
    // this local shared pointer goes out of scope.
    auto layer = std::make_shared<Layer>(PlayerHudComponent::TOP_UI_LAYER, "TopUiLayer");
    top = layer.get();
    scene.add_child(layer);
  }

  // Without a canvas layer neither control is made, and the joystick and minimap accessors return
  // null; the two panels below are still built.
  if (hud_layer) {
    TouchJoystick::Options jo;
    jo.save_path = file("touch_controls.cfg");
    jo.mobile = _options.mobile;
    auto joystick = std::make_shared<TouchJoystick>(jo);
    joystick->targeting_manager = scene.targeting_manager;
    _joystick = joystick.get();
    hud_layer->add_child(joystick);

    Minimap::Options mo;
    mo.save_path = file("minimap_explored.cfg");
    mo.map_manager = _options.map_manager;
    mo.session = _options.session;
    auto minimap = std::make_shared<Minimap>(mo);
    _minimap = minimap.get();
    hud_layer->add_child(minimap);
  }

  auto quest_log = std::make_shared<QuestLogPanel>(
      _options.data_dir.empty() ? QuestLogPanel::default_save_path() : file("quest_log_panel.cfg"));
  Button* missions = hud ? hud->hud().missions_button : nullptr;
  if (!missions && hud_layer)
    missions = dynamic_cast<Button*>(hud_layer->find_child("MissionsButton", false));
  quest_log->toggle_button = missions;
  quest_log->player = &scene;
  quest_log->client = client;
  _quest_log = quest_log.get();
  slot(hud, PlayerHudComponent::TopPanel::QUEST_LOG, *top).add_child(quest_log);
  // The missions button is drawn over the open log, wherever it was dragged.
  scene.add_ui_panel(*_quest_log, _quest_log->panel(), missions);

  auto info = std::make_shared<PlayerInfoPanel>();
  // The panel's on_ready reads client once to connect the error signals, so it is set before the
  // panel is added.
  info->player = &scene;
  info->notices = &scene;
  info->client = client;
  _player_info = info.get();
  slot(hud, PlayerHudComponent::TopPanel::PLAYER_INFO, *top).add_child(info);
  // The popup is built in the panel's on_ready, so this registration comes after add_child.
  scene.add_ui_panel(*_player_info, _player_info->popup());
}

} // namespace kasdor
