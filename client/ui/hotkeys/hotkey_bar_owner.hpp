#pragma once

#include <functional>
#include <string>

#include "engine/geometry.hpp"
#include "engine/signal.hpp"

namespace kasdor {

class Control;
class InventoryManager;
class Node;
class StatsManager;
class Visual;

// What the spell hotkey bar needs of the player scene that owns it. The game's adapter reads the
// player scene and its HUD; a test gives a fake.
class HotkeyBarOwner {
public:
  virtual ~HotkeyBarOwner() = default;

  // Where the slot, toggle and lock buttons are looked up by name.
  virtual Node* scene_root() = 0;
  virtual const std::string& armed_spell_name() const = 0;
  virtual Signal<>& armed_spell_changed() = 0;
  virtual void cast_spell(const std::string& spell_name, Vector2 target_pos,
                          const std::string& target_name) = 0;
  virtual void set_armed_spell(const std::string& spell_name) = 0;
  // The current target while it still exists, else null.
  virtual Visual* target_mob() = 0;
  virtual Visual* find_nearest_enemy() = 0;
  // Selects a target as a click on it does.
  virtual void select_target(Visual& target) = 0;
  virtual void collect_nearby_loot() = 0;
  virtual void attack_nearest() = 0;
  virtual Vector2 own_position() = 0;
  virtual Vector2 pointer_world_position() = 0;
  // Null when absent.
  virtual InventoryManager* inventory() = 0;
  virtual StatsManager* stats() = 0;
  // Makes an open dialog one of the scene's windows, which Escape closes; nothing by default.
  virtual void add_window(Control& /*frame*/, std::function<void()> /*close*/) {}
};

} // namespace kasdor
