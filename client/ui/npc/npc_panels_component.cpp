/*
 * Connects the NPC panels and the player scene in both directions. The scene runs on_start_up step
 * by step; the HUD step creates the panels node, and signal handlers and hook setters reach it
 * through `_panels`, doing nothing while that is null. The other way, the panels call the host
 * methods, which mostly read and write the scene's own character. A change of its active quests
 * comes back as a `changed` signal that redraws the tracker. Until the first step sets `_scene`,
 * the getters that depend on it answer 0, empty or null and the setters do nothing.
 */
#include "client/ui/npc/npc_panels_component.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/player/player_results_ports.hpp"
#include "client/player/player_scene_relay.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/npc/bank_panel.hpp"
#include "client/ui/npc/dialogue_panel.hpp"
#include "client/ui/npc/quest_panel.hpp"
#include "client/ui/npc/training_panel.hpp"
#include "client/ui/npc/vocation_panel.hpp"
#include "engine/label.hpp"
#include "engine/visual.hpp"

namespace kasdor {

using Step = PlayerSceneComponent::Step;

namespace {
// The tracker's place when the HUD did not put one: top right, under the HUD's buttons.
constexpr Rect2 TRACKER_RECT{196, 40, 120, 40};
} // namespace

// A null port is replaced by the map manager's, so `_floors` is never null and the two floor
// methods call it unchecked.
NpcPanelsComponent::NpcPanelsComponent(std::shared_ptr<FloorSwitchPort> floors)
    : _floors(floors ? std::move(floors) : std::make_shared<MapManagerFloorSwitch>()) {}

NpcPanelsComponent::~NpcPanelsComponent() = default;

void NpcPanelsComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  _scene = &scene;
  // The handlers below capture `this` but are connected with the scene's token, so this component
  // must stay alive as long as they can fire.
  const LifetimeToken life = scene.lifetime();
  switch (step) {
  case Step::CONNECT_STATS:
    if (scene.stats_manager)
      scene.stats_manager->vocation_changed.connect(life, [this](std::int64_t) {
        // Tested when the signal fires, not when connecting, so the connection works whether or
        // not the panels exist yet.
        if (_panels)
          _panels->on_vocation_changed();
      });
    break;
  case Step::BUILD_HUD:
    // A repeated step builds nothing twice. `build` has to run before the loop, because the panel
    // getters return null until then and the loop dereferences them.
    if (!_panels && scene.canvas_layer) {
      _panels = &scene.add<NpcPanels>(*this);
      _panels->build(*scene.canvas_layer);
      for (Control* panel : std::initializer_list<Control*>{
               _panels->quest_panel(), _panels->dialogue_panel(), _panels->vocation_panel(),
               _panels->bank_panel(), _panels->training_panel()})
        scene.add_ui_panel(*panel);
    }
    break;
  case Step::CONNECT_TARGETING:
    if (scene.targeting_manager) {
      scene.targeting_manager->npc_selected.connect(life, [this](Node& n) {
        if (_panels)
          _panels->on_npc_selected(&n);
      });
      scene.targeting_manager->portal_selected.connect(life, [this](Node& n) {
        if (_panels)
          _panels->on_portal_selected(&n);
      });
    }
    break;
  case Step::CONNECT_NPC_PANELS:
    if (_panels && client)
      _panels->connect_network(*client);
    break;
  case Step::CONNECT_PUSHES:
    scene.own_character().changed.connect(life, [this](OwnCharacter::Field f) {
      // Changes to other fields, such as gold, don't touch the tracker's text.
      if (f == OwnCharacter::Field::ACTIVE_QUESTS && _panels)
        _panels->update_quest_tracker_label();
    });
    break;
  case Step::FILL_HUD:
    // A label the HUD already has keeps its own place and style. The name given here must match
    // the one quest_tracker_label() searches for, or the tracker would never be found.
    if (scene.canvas_layer && !quest_tracker_label()) {
      auto& label = scene.canvas_layer->add<Label>(std::string(), "QuestTrackerLabel");
      label.set_rect(TRACKER_RECT);
      label.set_font_size(7);
      label.set_h_align(HAlign::RIGHT);
      label.set_outline(2, {0, 0, 0, 1});
      label.set_font_color({1.0f, 0.85f, 0.2f, 1});
    }
    break;
  default:
    break;
  }
}

void NpcPanelsComponent::apply_quest_events(PlayerScene&, const Array& events) {
  if (_panels)
    _panels->apply_quest_events(events);
}

// Hooks handed over before the panels are built are dropped, not stored for later.
void NpcPanelsComponent::use_merchant(NpcPanels::MerchantHooks hooks) {
  if (_panels)
    _panels->merchant = std::move(hooks);
}

void NpcPanelsComponent::use_depot(std::function<void(std::int64_t npc_id)> open) {
  if (_panels)
    _panels->open_depot = std::move(open);
}

NetworkClient* NpcPanelsComponent::network() { return _scene ? _scene->network_client() : nullptr; }
std::int64_t NpcPanelsComponent::gold_in_hand() {
  return _scene ? _scene->own_character().bank_gold() : 0;
}
void NpcPanelsComponent::set_gold_in_hand(std::int64_t gold) {
  if (_scene)
    _scene->own_character().set_bank_gold(gold);
}
std::int64_t NpcPanelsComponent::gold_in_bank() {
  return _scene ? _scene->own_character().bank_bank_gold() : 0;
}
void NpcPanelsComponent::set_gold_in_bank(std::int64_t gold) {
  if (_scene)
    _scene->own_character().set_bank_bank_gold(gold);
}
std::int64_t NpcPanelsComponent::training_seconds() {
  return _scene ? _scene->own_character().training_seconds() : 0;
}
void NpcPanelsComponent::set_training_seconds(std::int64_t seconds) {
  if (_scene)
    _scene->own_character().set_training_seconds(seconds);
}
Dictionary NpcPanelsComponent::active_quests() {
  return _scene ? _scene->own_character().active_quests() : Dictionary{};
}
void NpcPanelsComponent::set_active_quests(Dictionary quests) {
  if (_scene)
    _scene->own_character().set_active_quests(std::move(quests));
}
std::int64_t NpcPanelsComponent::current_vocation() {
  return _scene && _scene->stats_manager ? _scene->stats_manager->current_vocation() : 0;
}
void NpcPanelsComponent::close_all_ui_panels() {
  if (_scene)
    _scene->close_all_ui_panels();
}
void NpcPanelsComponent::replace_backpack(const Array& items) {
  if (_scene)
    PlayerSceneRelay::replace_backpack(*_scene, items);
}
Label* NpcPanelsComponent::quest_tracker_label() {
  if (!_scene || !_scene->canvas_layer)
    return nullptr;
  // Looked up on each call, so no pointer to the label is kept; a child of that name that isn't a
  // Label also gives null.
  return dynamic_cast<Label*>(_scene->canvas_layer->find_child("QuestTrackerLabel", false));
}
std::string NpcPanelsComponent::current_map_id() { return _floors->current_map_id(); }
void NpcPanelsComponent::switch_floor(const std::string& map_id, Vector2 position) {
  _floors->transition_to(map_id, position);
}

} // namespace kasdor
