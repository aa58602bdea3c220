#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/node.hpp"

namespace kasdor {

class Button;
class Control;

// The inventory button (child `UIController` of the player scene): one press shows the backpack
// and equipment panels together, closing every other panel first, the next hides both.
class UIController : public Node {
public:
  struct Ports {
    std::function<void()> close_all_ui_panels;
    std::function<void()> play_click;
    // Redraws the backpack and the equipment views (when the panels open).
    std::function<void()> refresh_views;
  };

  UIController();

  // Finds CanvasLayer/InventoryPanel, CanvasLayer/EquipmentPanel and the button
  // (CanvasLayer/InventoryButton, else InventoryButton) under `scene`, and connects the button.
  void start(Node& scene, Ports ports);

  Control* inventory_panel = nullptr;
  Control* equipment_panel = nullptr;
  Button* inventory_button = nullptr;

  void toggle_main_panels();

private:
  Ports _ports;
  std::weak_ptr<Node> _inventory_ref, _equipment_ref;
  std::uint64_t _connection = 0;
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
