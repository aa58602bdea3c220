#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/entities/remote_player.hpp"
#include "client/entities/world_ports.hpp"
#include "client/markers/floating_labels.hpp"
#include "client/network/own_character.hpp"
#include "client/network/session_ports.hpp"
#include "client/ui/kit/window_stack.hpp"
#include "engine/signal.hpp"
#include "engine/visual.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class AnimatedSprite;
class AudioManager;
class Button;
class Camera;
class CombatBody;
class ClickIndicator;
class CombatStateMachine;
class Control;
class EquipmentManager;
class GoldWallet;
class HotkeyManager;
class InventoryManager;
class Label;
class Layer;
class NetworkClient;
class NetworkSession;
class PlayerScene;
class PlayerSceneBody;
class SpellHotkeyBar;
class StatsManager;
class TargetingManager;
class TooltipManager;
class UIController;
struct SpellData;

// A piece of the player scene built in its own feature folder (the HUD, the server-result
// handlers, the NPC panels, ...). The scene calls every component at its start-up steps, in the
// order the components were added; each hook does nothing unless overridden. A component
// connects its own handlers at the step the scene names, so the order of connection across the
// whole scene stays the documented one. A component never writes into another's fields: it
// follows the own character's changes (PlayerScene::own_character), asks the scene for another
// component it needs (find_component) and calls that one's public methods, and adds its
// closable panels to the scene.
class PlayerSceneComponent {
public:
  // The start-up steps a component may take part in, in this order (the numbers are those of
  // the scene's start-up). Each line says what holds for every component when the step runs;
  // within a step the components run in list order, so a dependency on another component of
  // the same step is written on that component's line of the list.
  enum class Step {
    // The scene's own children exist: the stats mirror, the item nodes, the wallet, the sprite,
    // the sound node, the state machine, click targeting and the HUD layer with its notice,
    // vocation line and chase button. Connect to the inventory node here.
    CONNECT_INVENTORY = 2,
    // Every component has taken its first step, so the scene's nodes that components add (the
    // hotkeys) exist too. Connect to the stats mirror here: death, HUD handlers, the name.
    CONNECT_STATS = 3,
    // The look and the vocation line are applied. Build the HUD here: the name label, the own
    // indicators, the top layer and the panels on it.
    BUILD_HUD = 6,
    // After BUILD_HUD every component's nodes exist, each closable panel is among the scene's
    // and every HUD node can be found by name. Connect the HUD buttons here.
    CONNECT_BUTTONS = 7,
    CONNECT_HOTKEYS = 8,     // the fixed hotkeys (mana potion, Blade Storm)
    CONNECT_TARGETING = 9,   // click targeting's signals
    CONNECT_RESULTS = 10,    // attack, pickup, monster attack, NPC, market, guild, depot, potions
    CONNECT_NPC_PANELS = 11, // the bank, training, quest, dialogue and vocation panels
    // Ping, stamina, states, shop, supporter, pvp, heals, moves, quests; and whatever follows the
    // own character's changes (OwnCharacter::changed) connects here at the latest.
    CONNECT_PUSHES = 12,
    // Every handler is connected; the body stands on its tile centre and the click indicator is
    // hidden. Take the summary labels left unset from the HUD bars here.
    SUMMARY_LABELS = 15,
    // The stats mirror has sent its full refresh and the scene is in the group "player". Fill
    // the HUD here; right after this step the scene adopts the spawn, and the own character
    // announces every field.
    FILL_HUD = 16,
  };
  virtual ~PlayerSceneComponent() = default;

  // `client` is null when the scene runs without a link (then the network steps only build).
  virtual void on_start_up(PlayerScene& /*scene*/, Step /*step*/, NetworkClient* /*client*/) {}
  // A list of QuestEvent dictionaries for the quest tracker (_apply_quest_events).
  virtual void apply_quest_events(PlayerScene& /*scene*/, const Array& /*events*/) {}
  // The floating experience gain of a kill (_show_xp_gain_label).
  virtual void show_xp_gain(PlayerScene& /*scene*/, double /*amount*/) {}
  // A successful cast of a known spell: the spell hotkey bar's iniciar_cooldown_spell.
  virtual void start_spell_cooldown(PlayerScene& /*scene*/, const std::string& /*spell_name*/,
                                    double /*cooldown_sec*/) {}
};

// The local player's character on the game screen (`char`): the body the puppets share the
// draw order with, its look, the HUD layer and the child nodes that do the work. Made once, at
// the first floor load of a session, and moved into every later floor; its start-up runs once.
// Other client parts find it as the first member of the group "player".
class PlayerScene : public Visual, public LevelNotifier, public PlayerMotionPort {
public:
  static constexpr int BODY_Z = 29;
  // The same look as the puppets of other players.
  static constexpr Vector2 BASE_SPRITE_POSITION = RemotePlayer::BASE_SPRITE_POSITION;
  static constexpr Color CHASE_ON_TINT{0.6f, 1.0f, 0.6f, 1.0f};
  static constexpr Color SINGLE_TARGET_EFFECT_COLOR{0.55f, 0.4f, 0.2f, 1.0f};
  static constexpr double NOTICE_FADE_IN_SEC = 0.25;
  static constexpr double NOTICE_HOLD_SEC = 1.5;
  static constexpr double NOTICE_FADE_OUT_SEC = 0.6;

  struct Options {
    // The link the scene listens to and sends through; by default the session's.
    std::shared_ptr<NetworkClient> client;
    // Where the spawn comes from; by default NetworkSession::instance().
    NetworkSession* session = nullptr;
    std::vector<std::shared_ptr<PlayerSceneComponent>> components;
    // Where click targeting keeps its debug switches; empty: the client's data folder.
    std::filesystem::path targeting_debug_path;
  };

  PlayerScene();
  explicit PlayerScene(Options options);
  ~PlayerScene() override;
  // The scene with its child nodes and HUD layer, ready to enter a floor.
  static std::shared_ptr<PlayerScene> create();
  static std::shared_ptr<PlayerScene> create(Options options);

  // Before the scene enters the tree; components added later miss the start-up.
  void add_component(std::shared_ptr<PlayerSceneComponent> component);
  const std::vector<std::shared_ptr<PlayerSceneComponent>>& components() const {
    return _components;
  }
  // The first component of that kind, or null.
  template <typename T> T* find_component() const {
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()))
        return t;
    return nullptr;
  }
  // The link of the scene (null without one).
  NetworkClient* network_client() const;
  // The scene as the state machine and click targeting read it.
  CombatBody& combat_body();

  // Child nodes; null for one that is absent.
  CombatStateMachine* combat_state_machine = nullptr;
  StatsManager* stats_manager = nullptr;
  TargetingManager* targeting_manager = nullptr;
  InventoryManager* inventory_manager = nullptr;
  EquipmentManager* equipment_manager = nullptr;
  GoldWallet* gold_wallet = nullptr;
  HotkeyManager* hotkey_manager = nullptr;
  TooltipManager* tooltip_manager = nullptr;
  UIController* ui_controller = nullptr;
  SpellHotkeyBar* spell_hotkey_bar = nullptr;
  AudioManager* audio_manager = nullptr;
  AnimatedSprite* texture = nullptr;
  Layer* canvas_layer = nullptr;
  Camera* camera = nullptr;
  // The current floor's ClickIndicator (null when that floor has none); looked up again after
  // every floor change.
  ClickIndicator* click_indicator() const;

  // HUD nodes of the CanvasLayer (null when absent).
  Button* chase_mode_button() const;
  Button* status_button() const;
  Label* level_up_notification_label() const;
  Label* vocation_label() const;

  // Values set in the scene.
  LabelScene damage_label_scene;
  double exori_cooldown = 2.0;

  // Fields.
  std::weak_ptr<Node> target_mob;
  std::weak_ptr<Node> target_loot;
  bool chase_mode = false;
  Vector2 initial_position;
  // The stats mirror's speed (the base speed without a mirror).
  double speed() const;
  // Attacks per second of the equipped weapon (1.0 unarmed).
  double attack_speed = 1.0;
  std::string armed_spell_name;
  Vector2 pending_target_position;
  std::weak_ptr<Node> pending_target;
  // Written by the death sequence and the path handler.
  bool _is_dying = false;
  bool is_moving_to_target = false;
  // The own overhead indicators (built with the HUD).
  Visual* own_skull_icon = nullptr;
  Visual* own_pz_icon = nullptr;
  Visual* own_login_protect_icon = nullptr;
  Visual* own_party_shield_icon = nullptr;
  Visual* own_guild_shield_icon = nullptr;
  // True while the spawn is being adopted: level and skill notices stay silent then.
  bool is_adopting_spawn() const { return _adopting; }
  // The own character's state (gold, coins, supporter, training, stamina, the own states, the
  // active quests): the session's, which outlives the scene; a scene without a session keeps
  // one of its own. Follow its `changed` signal rather than asking for refreshes.
  OwnCharacter& own_character() const { return *_own; }

  Signal<> armed_spell_changed;

  // Interfaces.
  void cast_spell(const std::string& spell_name, Vector2 target_pos,
                  const std::string& target_name = {});
  void set_armed_spell(const std::string& spell_name);
  void _show_level_notification(const std::string& text) override;
  void gain_gold(std::int64_t amount);
  // Kill, spell, NPC and pushed quest events, for the quest tracker of whichever component
  // keeps it.
  void _apply_quest_events(const Array& events);
  void _on_chase_mode_button_pressed();

  // The closable panels: the component that builds a panel adds it here, and this one list is
  // what close_all_ui_panels closes and apply_ui_panels_opacity fades, in the order added. A
  // HudPanel is closed and faded through its own calls; any other control is hidden and takes
  // the alpha itself. A panel freed before the scene drops out; one added twice counts once.
  // Each panel is also one of the scene's windows, shown by `frame` and opened and closed by
  // `toggle` when there is such a HUD button. A null frame (none, or not built yet) means the
  // panel itself, and then no toggle is drawn over it.
  void add_ui_panel(Control& panel, Control* frame = nullptr, Control* toggle = nullptr);
  // The windows the player opens, panels and the others alike (the chat, the party window), in
  // the order opened: Escape closes the last one, and the HUD stacks them in that order.
  WindowStack& windows() { return _windows; }
  // Before a panel opens: closes every added panel (the chat, party and guild panels, the
  // minimap and the joystick are never added).
  void close_all_ui_panels();
  // The settings panel's "UI Opacity".
  void apply_ui_panels_opacity(float alpha);
  // The added panels that still exist, in the order added.
  std::vector<Control*> ui_panels();

  // The look of the stats mirror's outfit, or its vocation for outfit -1.
  void apply_look();
  void apply_vocation_line();

  // Handlers, public so the link and the tests drive them the same way.
  void _on_spell_result(const Dictionary& result);
  void _on_outfit_result(const Dictionary& result);
  void adopt_spawn();

  // PlayerMotionPort: to the state machine when there is one, else to the body.
  void snap_to_position(Vector2 position, bool release_previous_tile) override;
  void reconcile_server_position(Vector2 position) override;
  void stop_for_floor_change() override;

protected:
  void on_ready() override;
  void physics_process(double delta) override;
  void input(InputEvent& event) override;

private:
  static Node* live(const std::weak_ptr<Node>& node);
  static std::optional<std::int64_t> entity_id_of(const Node* node);
  NetworkSession* session() const;
  void build_children();
  void start_up();
  void run_step(PlayerSceneComponent::Step step);
  void follow_own_guild_state(OwnCharacter::Field field);
  void update_chase_tint();
  void update_loot_target();
  void _spawn_spell_effect(const SpellData& spell);
  Vector2 facing_direction() const;

  Options _options;
  std::shared_ptr<OwnCharacter> _own;
  std::unique_ptr<PlayerSceneBody> _body;
  std::vector<std::shared_ptr<PlayerSceneComponent>> _components;
  struct UiPanel {
    Control* control;
    LifetimeToken life;
  };
  std::vector<UiPanel> _ui_panels;
  WindowStack _windows;
  bool _started = false;
  // A toggle_chase press seen since the last physics update.
  bool _chase_toggle_pending = false;
  bool _adopting = false;
  // The running notice fade is bound to this token; a new notice drops it to stop the fade.
  std::shared_ptr<const int> _notice_owner;
};

} // namespace kasdor
