#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/button.hpp"

namespace kasdor {

// One slot of the spell hotkey bar: what it holds ("spell", "item", "action" or empty), its
// name (a spell, an item, or the action id "autoloot" or "attack_nearest"), the bound key as a
// physical key code (0 for none) and, for a spell aimed at an ally, the character to heal.
struct HotkeySlot {
  std::string type;
  std::string name;
  std::int64_t keycode = 0;
  std::string target_name;

  // The slot's button in the player scene; null when the scene lacks it or it was freed.
  Button* button() const {
    auto b = _button.lock();
    return b && !b->is_freed() ? static_cast<Button*>(b.get()) : nullptr;
  }
  void set_button(Button* b) {
    _button = b ? std::weak_ptr<Node>(b->shared()) : std::weak_ptr<Node>();
  }
  bool empty() const { return type.empty(); }

private:
  std::weak_ptr<Node> _button;
};

} // namespace kasdor
