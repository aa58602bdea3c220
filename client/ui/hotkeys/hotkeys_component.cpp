/*
 * Joins the hotkey nodes to the player scene as the scene goes through its start-up steps. The
 * first step to arrive creates the nodes; later ones add the HUD buttons, connect the signals and
 * refresh the potion count. The spell bar reaches the scene through an adapter that forwards
 * casts, targeting, loot and pointer queries, so the bar itself depends only on the owner
 * interface. Results flow the other way: a successful item use or a reported spell cooldown is
 * passed to the bar to start its countdown.
 */
#include "client/ui/hotkeys/hotkeys_component.hpp"

#include "client/audio/audio_manager.hpp"
#include "client/managers/equipment_manager.hpp"
#include "client/managers/inventory_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/ui/hotkeys/hotkey_bar_owner.hpp"
#include "client/ui/hotkeys/hotkey_buttons.hpp"
#include "client/ui/hotkeys/hotkey_manager.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/hotkeys/ui_controller.hpp"
#include "client/ui/hud/hud_bars_component.hpp"
#include "client/ui/hud/player_hud_component.hpp"
#include "client/ui/kit/tooltip_manager.hpp"
#include "engine/screen.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

constexpr const char* BLADE_STORM = "Blade Storm";

// Gives null for a node that is gone, freed, waiting for deletion or not a Visual, so callers need
// just one null check.
Visual* live_visual(const std::weak_ptr<Node>& n) {
  auto s = n.lock();
  return s && !s->is_freed() && !s->is_queued_for_deletion() ? dynamic_cast<Visual*>(s.get())
                                                             : nullptr;
}

// The bar's view of the player scene; the target and loot actions are the HUD's (when the scene
// has one).
class PlayerSceneHotkeyOwner : public HotkeyBarOwner {
public:
  // Holds a plain reference, so the scene has to outlive this object; the bar that owns it is a
  // child of that same scene.
  explicit PlayerSceneHotkeyOwner(PlayerScene& scene) : _scene(scene) {}

  Node* scene_root() override { return &_scene; }
  const std::string& armed_spell_name() const override { return _scene.armed_spell_name; }
  Signal<>& armed_spell_changed() override { return _scene.armed_spell_changed; }
  void cast_spell(const std::string& spell_name, Vector2 target_pos,
                  const std::string& target_name) override {
    _scene.cast_spell(spell_name, target_pos, target_name);
  }
  void set_armed_spell(const std::string& spell_name) override {
    _scene.set_armed_spell(spell_name);
  }
  Visual* target_mob() override { return live_visual(_scene.target_mob); }
  // The HUD component is looked up at each call, not kept. Without one there is no nearest enemy,
  // and the selection, loot and attack calls below do nothing.
  Visual* find_nearest_enemy() override {
    PlayerHudComponent* hud = _scene.find_component<PlayerHudComponent>();
    return hud ? dynamic_cast<Visual*>(hud->find_nearest_enemy()) : nullptr;
  }
  void select_target(Visual& target) override {
    if (PlayerHudComponent* hud = _scene.find_component<PlayerHudComponent>())
      hud->_on_target_selected(target);
  }
  void collect_nearby_loot() override {
    if (PlayerHudComponent* hud = _scene.find_component<PlayerHudComponent>())
      hud->_tentar_coletar_loot();
  }
  void attack_nearest() override {
    if (PlayerHudComponent* hud = _scene.find_component<PlayerHudComponent>())
      hud->_tentar_atacar_mais_proximo();
  }
  Vector2 own_position() override { return _scene.global_position(); }
  // The pointer is in canvas coordinates and a cast needs world ones. With no screen to convert
  // them, the body's own position stands in.
  Vector2 pointer_world_position() override {
    Screen* s = _scene.screen();
    return s ? s->canvas_to_world(s->pointer_position()) : _scene.global_position();
  }
  InventoryManager* inventory() override { return _scene.inventory_manager; }
  StatsManager* stats() override { return _scene.stats_manager; }
  void add_window(Control& frame, std::function<void()> close) override {
    _scene.windows().add(frame, std::move(close));
  }

private:
  PlayerScene& _scene;
};

} // namespace

HotkeysComponent::HotkeysComponent() = default;
HotkeysComponent::HotkeysComponent(Options options) : _options(std::move(options)) {}
HotkeysComponent::~HotkeysComponent() = default;

// Runs at the start of each step but acts once; without the flag a second step would add a second
// set of nodes and redirect the scene's pointers to it.
void HotkeysComponent::create_nodes(PlayerScene& scene) {
  if (_created)
    return;
  _created = true;
  _scene_life = scene.lifetime();
  scene.hotkey_manager = &scene.add<HotkeyManager>();
  scene.tooltip_manager = &scene.add<TooltipManager>();
  scene.ui_controller = &scene.add<UIController>();
  scene.spell_hotkey_bar = &scene.add<SpellHotkeyBar>(
      std::unique_ptr<HotkeyBarOwner>(std::make_unique<PlayerSceneHotkeyOwner>(scene)),
      _options.save_path.empty() ? SpellHotkeysConfig::default_path() : _options.save_path);
}

// The nodes are created ahead of the switch, so a step's code can rely on the scene's pointers
// whichever step comes first.
void HotkeysComponent::on_start_up(PlayerScene& scene, Step step, NetworkClient* client) {
  create_nodes(scene);
  switch (step) {
  case Step::BUILD_HUD:
    if (scene.canvas_layer)
      HotkeyButtons::build(scene, *scene.canvas_layer);
    break;
  case Step::CONNECT_HOTKEYS:
    connect_hotkeys(scene);
    break;
  case Step::FILL_HUD:
    // The spawn's backpack is adopted right after this step without a change signal.
    if (scene.screen())
      scene.screen()->wait_frames(scene, 1, [&scene] {
        if (scene.hotkey_manager)
          scene.hotkey_manager->update_potion_count_ui();
      });
    break;
  case Step::CONNECT_RESULTS:
    // The connection is tied to this component's life, while the handler holds a reference to the
    // scene. It therefore tests the scene's own token first, before it reads anything through that
    // reference. Results without a true "ok" start no countdown.
    if (client)
      client->use_item_result_received.connect(_life, [this, &scene](const Dictionary& r) {
        if (_scene_life.expired() || !readers::read_bool(r, "ok") || !scene.spell_hotkey_bar)
          return;
        scene.spell_hotkey_bar->iniciar_cooldown_item(readers::read_string(r, "item_name"));
      });
    break;
  default:
    break;
  }
}

// Requires the nodes from create_nodes. The cooldown is passed as a function, so a later change of
// the scene's exori_cooldown counts from the next use on.
void HotkeysComponent::connect_hotkeys(PlayerScene& scene) {
  PlayerScene* s = &scene;
  scene.hotkey_manager->start(scene, scene.inventory_manager, [s] { return s->exori_cooldown; });
  scene.hotkey_manager->mana_potion_hotkey_used.connect(_life, [s] {
    if (HudBarsComponent* bars = s->find_component<HudBarsComponent>())
      bars->on_mana_potion_hotkey_used();
  });
  // The duration sent with the signal is not needed for the cast and is dropped.
  scene.hotkey_manager->exori_hotkey_used.connect(
      _life, [s](double) { s->cast_spell(BLADE_STORM, s->global_position()); });

  // The managers are tested for null when a port is called, not here, so one that is set or
  // cleared later is still handled.
  UIController::Ports ports;
  ports.close_all_ui_panels = [s] { s->close_all_ui_panels(); };
  ports.play_click = [s] {
    if (s->audio_manager)
      s->audio_manager->play_ui_click();
  };
  ports.refresh_views = [s] {
    if (s->inventory_manager)
      s->inventory_manager->update_ui();
    if (s->equipment_manager)
      s->equipment_manager->update_ui();
  };
  scene.ui_controller->start(scene, std::move(ports));
  scene.spell_hotkey_bar->start();
}

// Does nothing while the bar does not exist, that is, before the first start-up step.
void HotkeysComponent::start_spell_cooldown(PlayerScene& scene, const std::string& spell_name,
                                            double cooldown_sec) {
  if (scene.spell_hotkey_bar)
    scene.spell_hotkey_bar->iniciar_cooldown_spell(spell_name, cooldown_sec);
}

} // namespace kasdor
