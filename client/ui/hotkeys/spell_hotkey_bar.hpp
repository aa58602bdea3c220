#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/hotkeys/hotkey_slot.hpp"
#include "client/ui/hotkeys/spell_hotkeys_config.hpp"
#include "engine/node.hpp"

namespace kasdor {

class HotkeyAllyPrompt;
class HotkeyBarOwner;
class HotkeySlotDialog;
class Label;

// The spell hotkey bar: a controller node (child `SpellHotkeyBar` of the player scene) that turns
// ten buttons of the scene into slots holding a spell, an item or an action, each with an
// optional key. A press of the slot's button or its key fires it; a right click opens its dialog.
// The slots can be dragged (unless locked), shown or hidden together and widened; they show a
// countdown after a successful cast or use, the backpack count of their item, and a pulse on the
// slot of the armed spell. Everything but the countdowns persists in spell_hotkeys.cfg.
//
// Pointer events reach the bar before the interface (so a drag can take them); keys reach it
// after the interface declined them. Closing the dialog, in any way, ends a key capture.
class SpellHotkeyBar : public Node {
public:
  static constexpr int NUM_SLOTS = SpellHotkeysConfig::NUM_SLOTS;
  static constexpr const char* SLOT_NAMES[NUM_SLOTS] = {
      "SpellSlotL1", "SpellSlotL2", "SpellSlotL3", "SpellSlotL4", "SpellSlotL5",
      "SpellSlotR1", "SpellSlotR2", "SpellSlotR3", "SpellSlotR4", "SpellSlotR5"};
  static constexpr const char* TOGGLE_BUTTON = "ToggleHotkeysButton";
  static constexpr const char* LOCK_BUTTON = "SpellLockButton";
  static constexpr const char* LOCK_ICON_DESTRAVADO = "Icon/Cadeado Aberto";
  static constexpr const char* LOCK_ICON_TRAVADO = "Icon/Cadeado Fechado";
  static constexpr float LIMIAR_ARRASTO = 4.0f;
  static constexpr double POTION_COOLDOWN_SEC = 1.0;
  static constexpr double MIN_WIDTH_SCALE = 1.0;
  static constexpr double MAX_WIDTH_SCALE = 2.5;
  // A stored factor above this (or not above 0) would make slots wider than any screen.
  static constexpr double MAX_STORED_WIDTH_SCALE = 10.0;
  static constexpr Color PULSE_COLOR{1, 1, 0.4f, 1};
  static constexpr double PULSE_HALF_SEC = 0.4;
  static constexpr Color TOGGLE_HIDDEN_TINT{0.55f, 0.55f, 0.55f, 1};
  static constexpr Color LOCKED_OUT_TINT{0.6f, 0.6f, 0.6f, 1};

  struct Action {
    const char* id;
    const char* label;
  };
  static constexpr Action ACOES_DISPONIVEIS[] = {{"autoloot", "Collect Nearby Loot"},
                                                 {"attack_nearest", "Attack Nearest"}};

  SpellHotkeyBar(HotkeyBarOwner& owner, std::filesystem::path save_path);
  // Keeps the owner's adapter as long as the bar lives.
  SpellHotkeyBar(std::unique_ptr<HotkeyBarOwner> owner, std::filesystem::path save_path);
  ~SpellHotkeyBar() override;

  // Takes the buttons, reads the file and connects everything; once, when the player scene
  // starts on the game screen.
  void start();

  const std::array<HotkeySlot, NUM_SLOTS>& slots() const { return _slots; }
  bool auto_target_spells = false;

  void save_config();
  void abrir_configuracao_slot(int slot_index);
  void reset_all_hotkeys();
  void reset_hotkey_positions();
  void set_width_scale(double value);
  double get_width_scale() const { return _width_scale; }
  void iniciar_cooldown_spell(const std::string& spell_name, double duracao_seg);
  void iniciar_cooldown_item(const std::string& item_name);

  // Fires a slot as its button or key does.
  void _lancar_slot(int slot_index);
  void toggle_visibility();
  void toggle_lock();

  bool hotkeys_visiveis() const { return _hotkeys_visiveis; }
  bool slots_travados() const { return _slots_travados; }
  int slot_aguardando_tecla() const { return _slot_aguardando_tecla; }
  // The open dialog (null when none, or while the ally prompt is up over it).
  HotkeySlotDialog* dialog() const;
  HotkeyAllyPrompt* ally_prompt() const;
  bool countdown_running(int slot_index) const { return _cooldowns_ativos.count(slot_index) > 0; }
  Label* cooldown_label(int slot_index) const;
  Label* quantity_label(int slot_index) const;
  bool pulsing() const { return _pulse_owner != nullptr; }
  // The text of a key code, "" for 0 or an unknown code.
  static std::string key_text(std::int64_t keycode);
  // The dialog's text of a spell option ("Ult. Fire Explosion (Lv 100)").
  static std::string spell_option_text(const std::string& spell_name, std::int64_t min_level);

protected:
  void process(double delta) override;
  void input(InputEvent& event) override;
  void unhandled_input(InputEvent& event) override;

private:
  struct Gesture {
    bool active = false;
    Vector2 travel{0, 0};
    bool dragging = false;
  };

  Button* find_button(const char* name) const;
  Button* toggle_button() const;
  Button* lock_button() const;
  Vector2 canvas() const;
  void clamp_to_screen(Button& b) const;
  void apply_width_scale();
  void apply_visibility();
  void apply_lock_look();
  void refresh_slot(int i);
  void refresh_all();
  void refresh_item_counts();
  void refresh_pulse();
  void pulse_once(Button* b);
  void set_slot(int i, const std::string& type, const std::string& name,
                const std::string& target_name);
  void end_countdown(int i);
  void start_countdown(const std::string& type, const std::string& name, double seconds);
  void cast_from_slot(const HotkeySlot& slot);
  void use_item_from_slot(const HotkeySlot& slot);
  void open_ally_prompt(int i, const std::string& spell_name);
  void close_dialog();
  void start_key_capture(int i);
  // Motions and the release of a running gesture; true when the event was taken.
  bool follow_gesture(Gesture& g, Button* b, InputEvent& event);
  void load_config();
  void wire_slot(int i);
  std::function<void()> guarded(std::function<void()> fn) const;
  // What the bar's files share: a node still alive in the tree (else null), and the label laid
  // over a whole slot that the pointer goes through.
  static Node* live(const std::weak_ptr<Node>& node);
  static Label& overlay_label(Button& button, const char* name);
  static constexpr Color WHITE{1, 1, 1, 1};
  static constexpr Color BLACK{0, 0, 0, 1};

  std::unique_ptr<HotkeyBarOwner> _owned;
  HotkeyBarOwner& _owner;
  std::filesystem::path _save_path;
  bool _started = false;
  std::array<HotkeySlot, NUM_SLOTS> _slots;
  std::array<Vector2, NUM_SLOTS> _scene_positions{};
  std::array<Vector2, NUM_SLOTS> _scene_sizes{};
  double _width_scale = 1.0;
  bool _hotkeys_visiveis = true;
  bool _slots_travados = false;
  std::weak_ptr<Node> _dialogo;
  std::weak_ptr<Node> _prompt;
  int _slot_aguardando_tecla = -1;
  int _gesture_slot = -1;
  Gesture _slot_gesture;
  Gesture _lock_gesture;
  // The press that ends a drag fires nothing: the button the drag ended on.
  Button* _swallow_press = nullptr;
  Vector2 _lock_scene_position{0, 0};
  std::optional<Vector2> _lock_file_position;
  std::map<int, std::int64_t> _cooldowns_ativos;
  bool _processing = false;
  std::shared_ptr<const int> _pulse_owner;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
