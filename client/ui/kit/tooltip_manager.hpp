#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/node.hpp"
#include "engine/screen.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Control;
class Layer;
class RichText;

// The item tooltip (child `TooltipManager` of the player scene): 0.3 s after the pointer rests
// on an item slot, an opaque panel with the item's bold name and its bonus lines appears above
// the pointer, clear of the slot (TooltipPlacement), on its own screen layer (25, over the HUD
// panels and under the death screen). Leaving the slot removes it; so does a new slot entry
// (which also stops a pending one) and the slot hiding or leaving the tree.
class TooltipManager : public Node {
public:
  static constexpr int LAYER = 25;
  static constexpr double DELAY_SEC = 0.3;
  // Opaque: the slots and prices of the next rows must not show through the text.
  static constexpr Color BACKGROUND{0.1f, 0.1f, 0.1f, 1.0f};
  static constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};

  TooltipManager();
  ~TooltipManager() override;

  // The pointer entered a slot showing `item_data` (none or an empty record for an empty slot).
  // With the slot given, the tooltip also goes when that slot hides or leaves the tree.
  void on_slot_mouse_entered(const std::optional<Dictionary>& item_data, Control* slot = nullptr);
  void on_slot_mouse_exited();
  // Connects a slot's pointer entry and exit to this node with a copy of its item.
  void bind_slot(Control& slot, std::optional<Dictionary> item_data);

  // The tooltip's rich text: the bold name, then one coloured line per bonus key.
  static std::string tooltip_markup(const Dictionary& item);

  Layer* current_tooltip() const;
  bool timer_pending() const { return _timer.has_value(); }
  void hide_tooltip();
  void show_tooltip(const Dictionary& item);

private:
  void stop_timer();
  void watch(Control* slot);

  std::weak_ptr<Node> _current;
  std::optional<Screen::TimerId> _timer;
  std::weak_ptr<Node> _slot;
  // Bound to the watched slot: replaced on every entry, so an older slot's signals do nothing.
  std::shared_ptr<const int> _slot_watch;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
