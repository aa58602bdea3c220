#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class Control;
class StatsManager;

// What an item button tells the item tooltip: the entry pointed at (nil for an empty slot) with
// the button, and that the pointer left. Either may be empty (no tooltip).
struct ItemTooltipHooks {
  std::function<void(const Variant& entry, Control* slot)> entered;
  std::function<void()> exited;
  bool empty() const { return !entered && !exited; }
};

// The backpack of the local player (a child of the player scene) and its grid. The entries live
// in the stats mirror's record when the node is given one, so the two never disagree; the server
// decides every change and the node only mirrors what it is sent.
class InventoryManager : public Node {
public:
  static constexpr const char* GRID_NAME = "ItemGrid";
  // The inner margin of an icon inside its button, each side.
  static constexpr float ICON_MARGIN = 2;
  // The side of an item button.
  static constexpr float SLOT_SIZE = 20;
  static constexpr Color QUANTITY_COLOR{0.35f, 1.0f, 0.35f, 1};

  InventoryManager();

  // Where the backpack is kept; without a mirror the node keeps its own list.
  void set_stats_manager(StatsManager* stats) { _stats = stats; }
  // The tooltip the grid's buttons report to.
  void set_tooltip(ItemTooltipHooks tooltip) { _tooltip = std::move(tooltip); }
  const ItemTooltipHooks& tooltip() const { return _tooltip; }

  // The backpack, a list of ItemEntry dictionaries (read and replaced as a whole). Every
  // replacement raises items_replaced at once and inventory_changed before the next frame
  // unless someone raised it meanwhile.
  const Array& items() const;
  void set_items(const Array& items);
  // A whole new backpack from the server: replaced, the grid rebuilt and inventory_changed
  // raised at once. Every reply that carries the backpack goes through here.
  void replace_items(const Array& items);
  // The quantity of the first entry of that name; 0 when none.
  std::int64_t get_item_count(const std::string& item_name) const;

  // Rebuilds the grid `ItemGrid` of the player scene: one button per entry, in order.
  void update_ui();
  // A click on a backpack entry: the interface click, then equipment_used for an entry with a
  // `slot`, else consumable_used.
  void _on_inventory_item_used(const Dictionary& item, std::int64_t index);

  // A new item button for `entry` (an icon, or the first three letters of the name on a raised
  // button; the quantity above 1 bottom right), running `action` when pressed and telling
  // `tooltip` where the pointer is. It belongs to no panel until the caller adds it.
  std::shared_ptr<Button> build_item_slot(const Dictionary& entry, const ItemTooltipHooks& tooltip,
                                          std::function<void()> action) const;
  // The item's image path in the assets folder, empty when it has none (or no screen yet).
  std::string item_icon(const std::string& item_name) const;
  // The quantity label of an item button or an equipment slot (bottom right, green, outlined).
  static std::shared_ptr<Control> make_quantity_label(std::int64_t quantity);
  // The grid the backpack is drawn into (null when the scene has none).
  Node* item_grid() const;

  // After every change of the backpack.
  Signal<> inventory_changed;
  Signal<const Dictionary&> consumable_used;
  Signal<const Dictionary&, std::int64_t> equipment_used;
  // The list was replaced (the grids that send backpack indexes rebuild on it).
  Signal<> items_replaced;
  Signal<> ui_update_requested;
  // The interface click sound (the player scene connects its audio node).
  Signal<> click_sound_requested;

protected:
  void process(double delta) override;

private:
  StatsManager* _stats = nullptr;
  Array _own_items;
  ItemTooltipHooks _tooltip;
  bool _change_unannounced = false;
};

} // namespace kasdor
