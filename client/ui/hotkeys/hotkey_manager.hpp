#pragma once

#include <functional>

#include "engine/node.hpp"
#include "engine/signal.hpp"

namespace kasdor {

class Button;
class InventoryManager;
class Label;

// The two fixed HUD hotkeys (child `HotkeyManager` of the player scene): the mana potion and the
// knight's area attack "Blade Storm", each by its button or its input action, read before the
// interface so they work whatever has the focus, and the potion counter in the mana button. The
// area hotkey is gated for the scene's exori_cooldown after each use; the gate only spaces the
// requests, the server keeps the spell's own cooldown.
class HotkeyManager : public Node {
public:
  static constexpr const char* MANA_POTION = "Small Mana Potion";
  static constexpr const char* MANA_BUTTON = "ManaHotkeyButton";
  static constexpr const char* EXORI_BUTTON = "ExoriHotkeyButton";
  static constexpr const char* POTION_COUNT_LABEL = "PotionCountLabel";

  HotkeyManager();

  // Finds the buttons under `scene` and connects them; `exori_cooldown` gives the gate's length
  // at each use (the player scene's exori_cooldown).
  void start(Node& scene, InventoryManager* inventory, std::function<double()> exori_cooldown);

  Button* mana_hotkey_button = nullptr;
  Button* exori_hotkey_button = nullptr;
  Label* potion_count_label = nullptr;
  bool can_cast_exori = true;

  Signal<> mana_potion_hotkey_used;
  Signal<double> exori_hotkey_used;

  void use_mana_hotkey();
  void use_exori_hotkey();
  void update_potion_count_ui();

protected:
  void input(InputEvent& event) override;

private:
  InventoryManager* _inventory = nullptr;
  std::function<double()> _exori_cooldown;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
