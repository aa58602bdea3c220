#pragma once

#include <cstdint>
#include <string>

#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class StatsManager;

// The backpack of the local player (a child of the player scene). The entries live in the
// stats mirror's record when the node is given one, so the two never disagree.
class InventoryManager : public Node {
public:
  InventoryManager();

  // Where the backpack is kept; without a mirror the node keeps its own list.
  void set_stats_manager(StatsManager* stats) { _stats = stats; }

  // The backpack, a list of ItemEntry dictionaries (read and replaced as a whole).
  const Array& items() const;
  void set_items(const Array& items);
  // The quantity of the first entry of that name; 0 when none.
  std::int64_t get_item_count(const std::string& item_name) const;

  // Asks the backpack's view to redraw (the view subscribes to ui_update_requested).
  void update_ui() { ui_update_requested.emit(); }
  // A click on a backpack entry: the interface click, then equipment_used for an entry with a
  // `slot`, else consumable_used.
  void _on_inventory_item_used(const Dictionary& item, std::int64_t index);

  // After every change of the backpack this node makes.
  Signal<> inventory_changed;
  Signal<const Dictionary&> consumable_used;
  Signal<const Dictionary&, std::int64_t> equipment_used;
  Signal<> ui_update_requested;
  // The interface click sound (the player scene connects its audio node).
  Signal<> click_sound_requested;

private:
  StatsManager* _stats = nullptr;
  Array _own_items;
};

} // namespace kasdor
