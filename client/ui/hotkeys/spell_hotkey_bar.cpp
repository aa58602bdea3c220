// The spell hotkey bar: its slots, their looks and the file they persist in, and firing a slot.
// The slot dialog, the countdowns and the gestures have files of their own.
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/managers/inventory_manager.hpp"
#include "client/ui/hotkeys/hotkey_bar_owner.hpp"
#include "client/ui/kit/icon_lookup.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "engine/tween.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/data/spell_data.hpp"
#include "shared/systems/spell_system.hpp"

namespace kasdor {

namespace {

constexpr Color QTY_GREEN{0, 1, 0, 1};
constexpr const char* QTY_LABEL = "QtyLabel";

// Replaces the colour and keeps the control's alpha, so a tint does not undo a fade.
void tint(Control& c, Color rgb) { c.set_modulate({rgb.r, rgb.g, rgb.b, c.modulate().a}); }

// The text for a slot without an icon. An action with an id not listed here falls through and is
// shortened like any other name.
std::string short_name(const HotkeySlot& s) {
  if (s.type == "action") {
    if (s.name == "autoloot")
      return "Loot";
    if (s.name == "attack_nearest")
      return "Attack";
  }
  if (s.name.empty())
    return "-";
  // Four characters, not four bytes, so a name like "Ação" is not cut inside a letter.
  std::size_t bytes = 0;
  // Each round takes one lead byte and then its UTF-8 continuation bytes, the ones of the form
  // 10xxxxxx. For "Ação Forte" the four rounds take 1, 2, 2 and 1 bytes, so the first 6 bytes are
  // kept.
  for (int chars = 0; bytes < s.name.size() && chars < 4; ++chars) {
    ++bytes;
    while (bytes < s.name.size() && (static_cast<unsigned char>(s.name[bytes]) & 0xC0) == 0x80)
      ++bytes;
  }
  return s.name.substr(0, bytes);
}

// The uncut counterpart of short_name, used in the tooltip.
std::string description(const HotkeySlot& s) {
  if (s.type == "action") {
    if (s.name == "autoloot")
      return "Loot";
    if (s.name == "attack_nearest")
      return "Attack";
  }
  return s.name.empty() ? "Empty" : s.name;
}

} // namespace

// The owner is borrowed here and has to outlive the bar.
SpellHotkeyBar::SpellHotkeyBar(HotkeyBarOwner& owner, std::filesystem::path save_path)
    : Node("SpellHotkeyBar"), _owner(owner), _save_path(std::move(save_path)) {}

// The bar keeps the owner alive itself. _owner refers to the object held by _owned, so _owned must
// stay declared before _owner in the class: members are initialised in declaration order. The
// pointer must not be null.
SpellHotkeyBar::SpellHotkeyBar(std::unique_ptr<HotkeyBarOwner> owner,
                               std::filesystem::path save_path)
    : Node("SpellHotkeyBar"), _owned(std::move(owner)), _owner(*_owned),
      _save_path(std::move(save_path)) {}

SpellHotkeyBar::~SpellHotkeyBar() = default;

// Gives null unless the node still exists, is neither freed nor queued for deletion, and is in the
// tree.
Node* SpellHotkeyBar::live(const std::weak_ptr<Node>& n) {
  auto s = n.lock();
  return s && !s->is_freed() && !s->is_queued_for_deletion() && s->is_inside_tree() ? s.get()
                                                                                    : nullptr;
}

// Finds the label or makes it on the first call, so repeated refreshes reuse one label instead of
// stacking new ones. It covers the whole button and therefore ignores the mouse; otherwise it
// would take the presses meant for the button.
Label& SpellHotkeyBar::overlay_label(Button& b, const char* name) {
  if (auto* l = dynamic_cast<Label*>(b.find_child(name, false)))
    return *l;
  auto& l = b.add<Label>(std::string{}, name);
  l.set_anchors(0, 0, 1, 1);
  l.set_offsets(0, 0, 0, 0);
  l.set_mouse_filter(Control::MouseFilter::IGNORE);
  return l;
}

// Key codes are SDL scancodes, which name a physical key: 4 gives "A". Zero (no key) and values
// outside SDL's range give an empty text, and the check comes before the cast to the enum.
std::string SpellHotkeyBar::key_text(std::int64_t keycode) {
  if (keycode <= SDL_SCANCODE_UNKNOWN || keycode >= SDL_NUM_SCANCODES)
    return {};
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(keycode));
  return name ? name : "";
}

// Searches the scene by name at each call and keeps nothing, so a missing button shows up as null
// and callers have to test for it.
Button* SpellHotkeyBar::find_button(const char* name) const {
  Node* root = _owner.scene_root();
  return root ? dynamic_cast<Button*>(root->find_child(name, true)) : nullptr;
}

Button* SpellHotkeyBar::toggle_button() const { return find_button(TOGGLE_BUTTON); }
Button* SpellHotkeyBar::lock_button() const { return find_button(LOCK_BUTTON); }

// Outside a screen a 320x180 canvas is assumed, so the result is usable even then.
Vector2 SpellHotkeyBar::canvas() const {
  return screen() ? screen()->canvas_size() : Vector2{320, 180};
}

// Null as well for a slot whose button has not been given a count label yet.
Label* SpellHotkeyBar::quantity_label(int i) const {
  Button* b = _slots[static_cast<std::size_t>(i)].button();
  return b ? dynamic_cast<Label*>(b->find_child(QTY_LABEL, false)) : nullptr;
}

// Runs once; a second call would connect the handlers twice, and one press would then fire a slot
// twice. The steps depend on each other: buttons are bound before the configuration is applied to
// them, and the slots are wired last, when their contents and sizes are final.
void SpellHotkeyBar::start() {
  if (_started)
    return;
  _started = true;
  _processing = false;
  // Positions and sizes are noted before load_config moves the buttons and apply_width_scale
  // resizes them. They are what reset_hotkey_positions goes back to and what the width factor
  // multiplies.
  for (int i = 0; i < NUM_SLOTS; ++i) {
    Button* b = find_button(SLOT_NAMES[i]);
    _slots[static_cast<std::size_t>(i)].set_button(b);
    _scene_positions[static_cast<std::size_t>(i)] = b ? b->position() : Vector2{0, 0};
    _scene_sizes[static_cast<std::size_t>(i)] = b ? b->size() : Vector2{0, 0};
  }
  load_config();
  apply_width_scale();
  for (int i = 0; i < NUM_SLOTS; ++i)
    wire_slot(i);

  // The new armed spell may sit in another slot, so the looks are renewed and the pulse is started
  // again from scratch.
  _owner.armed_spell_changed().connect(_life, [this] {
    refresh_all();
    refresh_pulse();
  });

  if (Button* t = toggle_button())
    t->pressed.connect(_life, [this] { toggle_visibility(); });
  apply_visibility();

  if (Button* lock = lock_button()) {
    // Taken before the stored position is applied further down, so that a reset returns the lock
    // to its place in the scene.
    _lock_scene_position = lock->position();
    lock->gui_event.connect(_life, [this](InputEvent& e) {
      if (e.is_left_press())
        _lock_gesture = Gesture{true, {0, 0}, false};
    });
    lock->pressed.connect(_life, [this] {
      Button* l = lock_button();
      // A press marked in _swallow_press is used up here without toggling the lock. Clearing the
      // mark lets the next click through.
      if (l && _swallow_press == l) {
        _swallow_press = nullptr;
        return;
      }
      toggle_lock();
    });
  }
  apply_lock_look();
  // Unlike the slot buttons, the lock is brought back onto the screen if its stored position lies
  // outside.
  if (Button* lock = lock_button(); lock && _lock_file_position) {
    lock->set_position(*_lock_file_position);
    clamp_to_screen(*lock);
  }

  // The inventory is fetched a frame later, not now, and its changes then keep the counts current.
  // Without a screen or an inventory at that moment, no such connection is made.
  if (screen()) {
    screen()->wait_frames(*this, 1, [this] {
      InventoryManager* inv = _owner.inventory();
      if (!inv)
        return;
      inv->inventory_changed.connect(_life, [this] { refresh_item_counts(); });
      refresh_item_counts();
    });
  }
}

// Empty slots are wired too, since their contents can be set later. The handlers capture the
// index, not the contents, so a press acts on what the slot holds at that time.
void SpellHotkeyBar::wire_slot(int i) {
  Button* b = _slots[static_cast<std::size_t>(i)].button();
  if (!b)
    return;
  b->pressed.connect(_life, [this, i] {
    Button* own = _slots[static_cast<std::size_t>(i)].button();
    if (own && _swallow_press == own) {
      _swallow_press = nullptr;
      return;
    }
    _lancar_slot(i);
  });
  b->gui_event.connect(_life, [this, i](InputEvent& e) {
    // Button 3 opens the configuration and marks the event handled. Button 1 only begins a
    // gesture, and only while the slots are unlocked; the slot itself fires from the pressed
    // signal above.
    if (e.kind != InputEvent::Kind::MOUSE_BUTTON || !e.pressed)
      return;
    if (e.button == 3) {
      abrir_configuracao_slot(i);
      e.handled = true;
    } else if (e.button == 1 && !_slots_travados) {
      _gesture_slot = i;
      _slot_gesture = Gesture{true, {0, 0}, false};
    }
  });
  refresh_slot(i);
}

// When nothing can be loaded the bar keeps its current values. Otherwise the values are copied
// into the fields and the buttons are moved, which needs them bound to their slots first.
void SpellHotkeyBar::load_config() {
  std::optional<SpellHotkeysConfig> c = SpellHotkeysConfig::load(_save_path);
  if (!c)
    return;
  _hotkeys_visiveis = c->hotkeys_visiveis;
  auto_target_spells = c->auto_target_spells;
  // Taken as stored (3.0 stays 3.0); only a factor no screen could show counts as missing.
  if (c->width_scale > 0 && c->width_scale <= MAX_STORED_WIDTH_SCALE)
    _width_scale = c->width_scale;
  _slots_travados = c->slots_travados;
  _lock_file_position = c->lock_btn_pos;
  for (int i = 0; i < NUM_SLOTS; ++i) {
    const SpellHotkeysConfig::Slot& from = c->slots[static_cast<std::size_t>(i)];
    HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
    s.type = from.type;
    s.name = from.name;
    s.keycode = from.key;
    s.target_name = from.target_name;
    // Taken as stored, also off the screen.
    if (Button* b = s.button(); b && from.pos)
      b->set_position(*from.pos);
  }
}

// Positions are read from the live buttons, so whatever moved them is stored as it stands. A slot
// without a button is written without a position.
void SpellHotkeyBar::save_config() {
  SpellHotkeysConfig c;
  c.hotkeys_visiveis = _hotkeys_visiveis;
  c.auto_target_spells = auto_target_spells;
  c.width_scale = _width_scale;
  c.slots_travados = _slots_travados;
  if (Button* lock = lock_button())
    c.lock_btn_pos = lock->position();
  for (int i = 0; i < NUM_SLOTS; ++i) {
    const HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
    SpellHotkeysConfig::Slot& to = c.slots[static_cast<std::size_t>(i)];
    to.type = s.type;
    to.name = s.name;
    to.key = s.keycode;
    to.target_name = s.target_name;
    if (Button* b = s.button())
      to.pos = b->position();
  }
  // A failed write keeps the old file; the bar goes on with what it holds.
  if (!c.save(_save_path))
    Log::warn("SpellHotkeyBar: could not write " + _save_path.string());
}

// On a 320 wide canvas a button 24 wide may have x from 0 to 296, so 310 becomes 296. For a button
// larger than the canvas the inner max turns a negative upper limit into 0; std::clamp needs its
// limits in order.
void SpellHotkeyBar::clamp_to_screen(Button& b) const {
  const Vector2 c = canvas();
  Vector2 p = b.position();
  const Vector2 s = b.size();
  p.x = std::clamp(p.x, 0.0f, std::max(0.0f, c.x - s.x));
  p.y = std::clamp(p.y, 0.0f, std::max(0.0f, c.y - s.y));
  b.set_position(p);
}

// Scales from the noted scene width, not the current one, so repeated calls do not add up: with a
// base of 20, a factor of 1.5 gives 30 and a later factor of 2 gives 40, not 60. The height stays
// as it was.
void SpellHotkeyBar::apply_width_scale() {
  for (int i = 0; i < NUM_SLOTS; ++i) {
    Button* b = _slots[static_cast<std::size_t>(i)].button();
    if (!b)
      continue;
    const Vector2 base = _scene_sizes[static_cast<std::size_t>(i)];
    b->set_size({static_cast<float>(base.x * _width_scale), base.y});
    if (!b->icon().empty())
      b->set_icon_size(b->size());
  }
}

// An empty slot stays hidden even when the bar is shown. The toggle button is only tinted, never
// hidden here, because it is the way to bring the bar back.
void SpellHotkeyBar::apply_visibility() {
  for (int i = 0; i < NUM_SLOTS; ++i)
    if (Button* b = _slots[static_cast<std::size_t>(i)].button())
      b->set_visible(_hotkeys_visiveis && !_slots[static_cast<std::size_t>(i)].empty());
  if (Button* t = toggle_button())
    tint(*t, _hotkeys_visiveis ? WHITE : TOGGLE_HIDDEN_TINT);
}

void SpellHotkeyBar::toggle_visibility() {
  _hotkeys_visiveis = !_hotkeys_visiveis;
  apply_visibility();
  save_config();
}

void SpellHotkeyBar::apply_lock_look() {
  Button* lock = lock_button();
  if (!lock)
    return;
  IconLookup icons = IconLookup::of(screen());
  std::string icon = icons.image(_slots_travados ? LOCK_ICON_TRAVADO : LOCK_ICON_DESTRAVADO);
  // If the lookup finds no image, the button keeps the icon and text it had; only the tooltip then
  // tells the two states apart.
  if (!icon.empty()) {
    lock->set_icon(icon);
    lock->set_icon_size(lock->size());
    lock->set_text("");
  }
  lock->set_tooltip_text(_slots_travados ? "Spell positions locked"
                                         : "Spell positions unlocked (drag to move)");
}

void SpellHotkeyBar::toggle_lock() {
  _slots_travados = !_slots_travados;
  apply_lock_look();
  save_config();
}

// Brings the button in line with the slot's contents: visibility, icon or text, tooltip and item
// count. Call it after a change to the slot; it stores nothing itself.
void SpellHotkeyBar::refresh_slot(int i) {
  const HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
  Button* b = s.button();
  if (!b)
    return;
  const std::string key = key_text(s.keycode);
  b->set_visible(_hotkeys_visiveis && !s.empty());
  std::string icon = IconLookup::of(screen()).icon_for(s.type, s.name);
  if (!icon.empty()) {
    b->set_icon(icon);
    b->set_icon_size(b->size());
    b->set_text("");
  } else {
    // Clears the icon of an earlier content, which would otherwise stay beside the text.
    b->set_icon("");
    b->set_text(short_name(s) + "\n" + key);
  }
  // A slot with "Heal" aimed at "Ana" on F1 reads "Heal -> Ana [F1] (right-click to configure)".
  std::string tip = description(s);
  if (!s.target_name.empty())
    tip += " -> " + s.target_name;
  if (s.keycode != 0)
    tip += " [" + key + "]";
  tip += " (right-click to configure)";
  b->set_tooltip_text(tip);

  InventoryManager* inv = _owner.inventory();
  if (s.type == "item" && inv) {
    Label& qty = overlay_label(*b, QTY_LABEL);
    qty.set_h_align(HAlign::RIGHT);
    qty.set_v_align(VAlign::BOTTOM);
    qty.set_font_size(4);
    qty.set_font_color(QTY_GREEN);
    qty.set_outline(2, BLACK);
    qty.set_text(std::to_string(inv->get_item_count(s.name)));
    qty.show();
  } else if (auto* qty = dynamic_cast<Label*>(b->find_child(QTY_LABEL, false))) {
    // The label is hidden, not removed, so overlay_label finds it again when the slot next holds
    // an item.
    qty->hide();
  }
}

void SpellHotkeyBar::refresh_all() {
  for (int i = 0; i < NUM_SLOTS; ++i)
    refresh_slot(i);
}

void SpellHotkeyBar::refresh_item_counts() {
  for (int i = 0; i < NUM_SLOTS; ++i)
    if (_slots[static_cast<std::size_t>(i)].type == "item")
      refresh_slot(i);
}

// Dropping the token ends the running pulse. That can happen halfway through a colour, so the slot
// buttons are set back to white before a new pulse starts. Only the first slot holding the armed
// spell pulses.
void SpellHotkeyBar::refresh_pulse() {
  _pulse_owner.reset();
  for (const HotkeySlot& s : _slots)
    if (Button* b = s.button())
      tint(*b, WHITE);
  const std::string& armed = _owner.armed_spell_name();
  if (armed.empty())
    return;
  for (const HotkeySlot& s : _slots) {
    if (s.type == "spell" && s.name == armed) {
      if (Button* b = s.button()) {
        _pulse_owner = std::make_shared<const int>(0);
        pulse_once(b);
      }
      return;
    }
  }
}

// Plays one cycle, white to the pulse colour and back, and its callback starts the next, so the
// pulse goes on until the token changes. The tween holds the button weakly and skips it once it is
// gone.
void SpellHotkeyBar::pulse_once(Button* b) {
  if (!screen() || !_pulse_owner)
    return;
  std::weak_ptr<const int> owner = _pulse_owner;
  std::weak_ptr<Node> button = b->shared();
  auto set = [button](Color c) {
    if (auto n = button.lock())
      tint(*static_cast<Button*>(n.get()), c);
  };
  screen()
      ->create_tween(LifetimeToken(_pulse_owner))
      .tween_color(WHITE, PULSE_COLOR, PULSE_HALF_SEC, set)
      .chain()
      .tween_color(PULSE_COLOR, WHITE, PULSE_HALF_SEC, set)
      .chain()
      .callback([this, owner, button] {
        // Goes on only if this cycle's token is still the current one; a cycle left from an
        // earlier pulse would otherwise run beside the new one.
        auto n = button.lock();
        if (!owner.expired() && owner.lock() == _pulse_owner && n && !n->is_freed())
          pulse_once(static_cast<Button*>(n.get()));
      });
}

// Fires a slot by what it holds. An empty one opens its configuration instead, and a type or
// action not listed here does nothing beyond the debug line.
void SpellHotkeyBar::_lancar_slot(int i) {
  if (i < 0 || i >= NUM_SLOTS)
    return;
  const HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
  char line[512];
  std::snprintf(line, sizeof line, "[HOTKEY DEBUG] _lancar_slot chamado slot=%d tipo=%s nome=%s", i,
                s.type.c_str(), s.name.c_str());
  Log::debug(line);
  if (s.empty()) {
    abrir_configuracao_slot(i);
    return;
  }
  if (s.type == "spell") {
    cast_from_slot(s);
  } else if (s.type == "item") {
    use_item_from_slot(s);
  } else if (s.type == "action") {
    if (s.name == "autoloot")
      _owner.collect_nearby_loot();
    else if (s.name == "attack_nearest")
      _owner.attack_nearest();
  }
}

// The spell's placement decides where the cast goes: an ally spell goes out with the stored name,
// a position spell is aimed at a mob or armed, and the rest are cast at the pointer.
void SpellHotkeyBar::cast_from_slot(const HotkeySlot& slot) {
  // Copies: a cast may change the slots (a settings change) before it returns.
  const std::string name = slot.name;
  const std::string target_name = slot.target_name;
  std::shared_ptr<const SpellData> spell = SpellSystem::instance().get_spell(name);
  // A spell that is not found counts as SELF and is still passed to the owner, with the pointer's
  // position.
  const auto placement = spell ? spell->placement : SpellData::Placement::SELF;
  if (spell && placement == SpellData::Placement::ALLY_TARGET) {
    if (target_name.empty()) {
      Log::error("Nenhum alvo configurado para essa magia! Configure pelo clique direito.");
      return;
    }
    _owner.cast_spell(name, _owner.own_position(), target_name);
    return;
  }
  // With auto-targeting, the current target comes first and the nearest enemy second. If there is
  // neither, or auto-targeting is off, the spell is only armed and nothing is cast yet.
  if (spell && placement == SpellData::Placement::TARGET_POSITION) {
    if (auto_target_spells) {
      Visual* aim = _owner.target_mob();
      if (!aim)
        aim = _owner.find_nearest_enemy();
      if (aim) {
        _owner.cast_spell(name, aim->global_position(), "");
        return;
      }
    }
    _owner.set_armed_spell(name);
    return;
  }
  // An existing target is left alone. When there is none, the nearest enemy is selected before the
  // cast below, which itself carries no target name.
  if (spell && placement == SpellData::Placement::SINGLE_TARGET && auto_target_spells &&
      !_owner.target_mob()) {
    if (Visual* nearest = _owner.find_nearest_enemy())
      _owner.select_target(*nearest);
  }
  _owner.cast_spell(name, _owner.pointer_world_position(), "");
}

void SpellHotkeyBar::use_item_from_slot(const HotkeySlot& slot) {
  InventoryManager* inv = _owner.inventory();
  const std::string name = slot.name;
  // A missing inventory counts as zero, so past the next check inv is not null.
  const std::int64_t count = inv ? inv->get_item_count(name) : 0;
  if (count <= 0) {
    Log::error("Você não tem mais " + name + "!");
    return;
  }
  // The index is that of the first entry with this name; later stacks are not looked at. It stays
  // -1 if the count is positive but no entry matches.
  std::int64_t index = -1;
  const Array& items = inv->items();
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Variant& v = items[k];
    if (v.is_dictionary() && readers::read_string(v.as_dictionary(), "name") == name) {
      index = static_cast<std::int64_t>(k);
      break;
    }
  }
  inv->_on_inventory_item_used(Dictionary{{"name", name}, {"quantity", count}}, index);
}

// Replaces the contents but leaves the bound key as it is. A countdown belongs to the old contents
// and is ended before the redraw. The index must be from 0 to NUM_SLOTS - 1, as it is not checked
// here.
void SpellHotkeyBar::set_slot(int i, const std::string& type, const std::string& name,
                              const std::string& target_name) {
  HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
  s.type = type;
  s.name = name;
  s.target_name = target_name;
  end_countdown(i);
  refresh_slot(i);
  save_config();
  close_dialog();
  Button* b = s.button();
  char line[600];
  std::snprintf(line, sizeof line,
                "[HOTKEY DEBUG] _definir_slot slot=%d tipo=%s nome=%s visible=%s "
                "conexoes_pressed=%d",
                i, s.type.c_str(), s.name.c_str(), b && b->visible() ? "true" : "false",
                b ? static_cast<int>(b->pressed.connection_count()) : 0);
  Log::debug(line);
}

// Clears contents and keys but leaves positions alone. The file is written once after the loop,
// not once per slot as repeated set_slot calls would do.
void SpellHotkeyBar::reset_all_hotkeys() {
  for (int i = 0; i < NUM_SLOTS; ++i) {
    HotkeySlot& s = _slots[static_cast<std::size_t>(i)];
    s.type.clear();
    s.name.clear();
    s.keycode = 0;
    s.target_name.clear();
    end_countdown(i);
    refresh_slot(i);
  }
  save_config();
}

// Goes back to the places noted in start(), and leaves contents, keys and widths as they are.
void SpellHotkeyBar::reset_hotkey_positions() {
  for (int i = 0; i < NUM_SLOTS; ++i)
    if (Button* b = _slots[static_cast<std::size_t>(i)].button())
      b->set_position(_scene_positions[static_cast<std::size_t>(i)]);
  if (Button* lock = lock_button())
    lock->set_position(_lock_scene_position);
  save_config();
}

// A value that is not finite gives the minimum, even plus infinity: std::clamp would let NaN
// through, and it would then reach the button sizes and the file.
void SpellHotkeyBar::set_width_scale(double value) {
  _width_scale =
      std::isfinite(value) ? std::clamp(value, MIN_WIDTH_SCALE, MAX_WIDTH_SCALE) : MIN_WIDTH_SCALE;
  apply_width_scale();
  save_config();
}

} // namespace kasdor
