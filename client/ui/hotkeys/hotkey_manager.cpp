/*
 * Turns key presses and button clicks into the same two signals, for the mana potion and for Blade
 * Storm. `start` looks up the buttons and connects them, so they must exist by then; a missing one
 * is skipped and its key still works. The potion signal goes out on each use, while the spell is
 * held back by a flag that a timer sets again.
 */
#include "client/ui/hotkeys/hotkey_manager.hpp"

#include <cmath>

#include "client/managers/inventory_manager.hpp"
#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"

namespace kasdor {

HotkeyManager::HotkeyManager() : Node("HotkeyManager") {}

void HotkeyManager::start(Node& scene, InventoryManager* inventory,
                          std::function<double()> exori_cooldown) {
  _inventory = inventory;
  _exori_cooldown = std::move(exori_cooldown);
  mana_hotkey_button = dynamic_cast<Button*>(scene.find_child(MANA_BUTTON, true));
  exori_hotkey_button = dynamic_cast<Button*>(scene.find_child(EXORI_BUTTON, true));
  potion_count_label =
      mana_hotkey_button
          ? dynamic_cast<Label*>(mana_hotkey_button->find_child(POTION_COUNT_LABEL, true))
          : nullptr;
  if (mana_hotkey_button)
    mana_hotkey_button->pressed.connect(_life, [this] { use_mana_hotkey(); });
  if (exori_hotkey_button)
    exori_hotkey_button->pressed.connect(_life, [this] { use_exori_hotkey(); });
  if (_inventory)
    _inventory->inventory_changed.connect(_life, [this] { update_potion_count_ui(); });
  // Shows the true count at once, without waiting for the first inventory change.
  update_potion_count_ui();
}

void HotkeyManager::input(InputEvent& event) {
  if (!screen())
    return;
  InputMap& map = screen()->input_map();
  if (map.event_is_action_pressed(event, "use_mana_potion"))
    use_mana_hotkey();
  if (map.event_is_action_pressed(event, "cast_exori"))
    use_exori_hotkey();
}

void HotkeyManager::use_mana_hotkey() { mana_potion_hotkey_used.emit(); }

void HotkeyManager::use_exori_hotkey() {
  if (!can_cast_exori) {
    Log::info("Magia 'Blade Storm' em cooldown.");
    return;
  }
  // Asked on each cast, so a changed cooldown counts from the next one; 2 seconds apply when no
  // function was given.
  double cooldown = _exori_cooldown ? _exori_cooldown() : 2.0;
  // An infinite wait would lock the spell for good, and NaN or a negative time makes no sense to a
  // timer.
  if (!std::isfinite(cooldown) || cooldown < 0)
    cooldown = 0;
  // Listeners run before the flag drops, so they still see `can_cast_exori` as true.
  exori_hotkey_used.emit(cooldown);
  can_cast_exori = false;
  // The timer comes from the screen; without one nothing would set the flag again, so it is
  // restored at once.
  if (screen())
    screen()->after(cooldown, _life, [this] { can_cast_exori = true; });
  else
    can_cast_exori = true;
}

void HotkeyManager::update_potion_count_ui() {
  if (!potion_count_label)
    return;
  // Without an inventory the label reads "x0".
  const std::int64_t count = _inventory ? _inventory->get_item_count(MANA_POTION) : 0;
  potion_count_label->set_text("x" + std::to_string(count));
}

} // namespace kasdor
