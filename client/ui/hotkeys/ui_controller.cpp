/*
 * Shows and hides the inventory and equipment panels as a pair when one button is pressed. start
 * must run first: it stores the callbacks, looks up the nodes and connects the button to
 * toggle_main_panels. The panels are also held by weak references, which are checked on each press
 * before the raw pointers are used.
 */
#include "client/ui/hotkeys/ui_controller.hpp"

#include "engine/button.hpp"
#include "platform/log.hpp"

namespace kasdor {

UIController::UIController() : Node("UIController") {}

void UIController::start(Node& scene, Ports ports) {
  _ports = std::move(ports);
  inventory_panel = scene.get_node_as<Control>("CanvasLayer/InventoryPanel");
  equipment_panel = scene.get_node_as<Control>("CanvasLayer/EquipmentPanel");
  _inventory_ref = inventory_panel ? inventory_panel->shared() : std::weak_ptr<Node>();
  _equipment_ref = equipment_panel ? equipment_panel->shared() : std::weak_ptr<Node>();
  inventory_button = scene.get_node_as<Button>("CanvasLayer/InventoryButton");
  if (!inventory_button)
    inventory_button = scene.get_node_as<Button>("InventoryButton");
  if (!inventory_button) {
    Log::error("UIController: Não foi possível encontrar o 'InventoryButton'");
    return;
  }
  // Connected once, whatever ran before.
  if (_connection)
    inventory_button->pressed.disconnect(_connection);
  _connection = inventory_button->pressed.connect(_life, [this] { toggle_main_panels(); });
}

void UIController::toggle_main_panels() {
  if (_inventory_ref.expired() || _equipment_ref.expired()) {
    Log::error("UIController: Painel de inventário ou equipamento não encontrado.");
    return;
  }
  if (_ports.play_click)
    _ports.play_click();
  // The inventory panel alone decides for both: if only the equipment panel is showing, a press
  // opens the pair rather than hiding it.
  const bool opening = !inventory_panel->visible();
  if (opening && _ports.close_all_ui_panels)
    _ports.close_all_ui_panels();
  inventory_panel->set_visible(opening);
  equipment_panel->set_visible(opening);
  if (opening && _ports.refresh_views)
    _ports.refresh_views();
}

} // namespace kasdor
