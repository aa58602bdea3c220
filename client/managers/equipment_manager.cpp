/*
 * Sends equip and unequip requests and redraws the equipment slots from the server's replies. A
 * request changes nothing locally; an accepted reply replaces the equipment, then the bonuses, the
 * inventory list and the buttons follow. The equipment lives in the stats manager's entity when
 * there is one and in this object otherwise, so the code reads and writes it through equipment()
 * and set_equipment().
 */
#include "client/managers/equipment_manager.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "engine/button.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"

namespace kasdor {

using namespace readers;

EquipmentManager::EquipmentManager()
    : Node("EquipmentManager"), _own_equipment(PlayerEntity::empty_equipment()) {}

void EquipmentManager::set_client(std::shared_ptr<NetworkClient> client) {
  _client = std::move(client);
}

const Dictionary& EquipmentManager::equipment() const {
  return _stats ? _stats->entity.equipment : _own_equipment;
}

void EquipmentManager::set_equipment(const Dictionary& equipment) {
  if (_stats)
    _stats->entity.equipment = equipment;
  else
    _own_equipment = equipment;
}

void EquipmentManager::wait_for_reply() {
  // Every waiter ends with the first reply that comes, whichever request it answers; a reply
  // with no waiter left is dropped, and the next list the server sends puts the view right.
  _waits.push_back(
      _client->equip_result_received.connect_once(lifetime(), [this](const Dictionary& result) {
        _waits.clear();
        _on_equip_result(result);
      }));
}

// Waiters whose reply has not come are disconnected, so a late reply does not redraw slots for a
// manager that has left the tree.
void EquipmentManager::on_exit_tree() {
  if (_client)
    for (std::uint64_t id : _waits)
      _client->equip_result_received.disconnect(id);
  _waits.clear();
}

void EquipmentManager::equip_item(const Dictionary& /*item_data*/, std::int64_t item_index) {
  if (!_client)
    return;
  _client->send_equip_request(item_index);
  wait_for_reply();
}

void EquipmentManager::_on_slot_pressed(const std::string& slot) {
  // An empty slot holds no dictionary, so pressing it makes no sound and sends nothing.
  if (!equipment().get(slot).is_dictionary())
    return;
  click_sound_requested.emit();
  if (!_client)
    return;
  _client->send_unequip_request(slot);
  wait_for_reply();
}

void EquipmentManager::_on_equip_result(const Dictionary& result) {
  // A rejected request only logs its reason; equipment, bonuses and buttons stay as they were.
  if (!read_bool(result, "ok")) {
    Log::info("Equipamento: pedido rejeitado (" + read_string(result, "reason") + ")");
    return;
  }
  // A reply without an equipment dictionary keeps the present one. The new one must be stored
  // before the bonuses are recalculated, because they are computed from equipment().
  if (const Variant* slots = result.find("equipment"); slots && slots->is_dictionary())
    set_equipment(slots->as_dictionary());
  _recalculate_bonuses();
  const Variant* items = result.find("items");
  if (_inventory && items && items->is_array())
    _inventory->replace_items(items->as_array());
  update_ui();
}

EquipmentBonuses EquipmentManager::_recalculate_bonuses() {
  _bonuses = EquipmentSystem::calculate_bonuses(equipment());
  bonuses_recalculated.emit(_bonuses);
  return _bonuses;
}

// Looks the button up by name on each call, under the parent's panel, so a rebuilt panel is picked
// up. Gives null without a parent or panel, for an unknown slot, or when the node found is not a
// Button.
Button* EquipmentManager::slot_button(const std::string& slot) const {
  Node* scene = parent();
  Node* panel = scene ? scene->find_child(PANEL_NAME) : nullptr;
  if (!panel)
    return nullptr;
  for (const SlotButton& s : SLOT_BUTTONS)
    if (slot == s.slot)
      return dynamic_cast<Button*>(panel->find_child(s.button));
  return nullptr;
}

void EquipmentManager::update_ui() {
  ui_update_requested.emit();
  for (std::size_t i = 0; i < SLOT_BUTTONS.size(); ++i) {
    const std::string slot = SLOT_BUTTONS[i].slot;
    Button* button = slot_button(slot);
    Bound& bound = _bound[i];
    // A different button now fills this slot. The old one may already be destroyed, so its
    // connection ids are dropped without touching the pointer.
    if (bound.button && bound.button != button)
      bound = Bound{};
    if (!button)
      continue;
    // Rebound on every redraw, never twice.
    if (bound.button == button) {
      button->pressed.disconnect(bound.pressed);
      button->mouse_entered.disconnect(bound.entered);
      button->mouse_exited.disconnect(bound.exited);
    }
    bound.button = button;
    // The slot name is captured by value, since the local string ends with this pass of the loop.
    bound.pressed = button->pressed.connect(lifetime(), [this, slot] { _on_slot_pressed(slot); });
    bound.entered = bound.exited = 0;
    // The handler reads the equipment when the mouse enters, not when it is connected. A tooltip
    // callback set after this redraw is connected only by the next one.
    if (_tooltip.entered)
      bound.entered = button->mouse_entered.connect(
          lifetime(), [this, slot, button] { _tooltip.entered(equipment().get(slot), button); });
    if (_tooltip.exited)
      bound.exited = button->mouse_exited.connect(lifetime(), [this] { _tooltip.exited(); });

    button->set_focus_mode(Control::FocusMode::NONE);
    button->set_text(std::string());
    button->set_icon(std::string());
    // Runs until no child of that name is left, so redraws do not stack icons or quantities.
    for (const char* old : {"Icon", "QuantityLabel"})
      while (Node* n = button->find_child(old, false))
        button->remove_child(*n);

    const Variant& item = equipment().get(slot);
    // The slot was blanked above, so an emptied one needs nothing more.
    if (!item.is_dictionary())
      continue;
    const Dictionary& entry = item.as_dictionary();
    const std::string name = read_string(entry, "name");
    const std::string icon = _inventory ? _inventory->item_icon(name) : std::string();
    if (!icon.empty()) {
      auto& image = button->add<ImageBox>(icon, "Icon");
      image.set_stretch(ImageBox::Stretch::KEEP_ASPECT);
      image.set_anchors(0, 0, 1, 1);
      const float m = InventoryManager::ICON_MARGIN;
      // The anchors span the whole button, so these offsets inset the icon on each side: a margin
      // of 4 in a button 40 wide leaves 32.
      image.set_offsets(m, m, -m, -m);
      image.set_mouse_filter(Control::MouseFilter::IGNORE);
    } else {
      // Without an icon the name's first three bytes stand in, "Sword" becoming "Swo"; a shorter
      // name is shown whole.
      button->set_text(name.substr(0, 3));
    }
    const std::int64_t quantity = read_int(entry, "quantity", 1);
    // A missing quantity counts as 1, and the number appears only from 2 up.
    if (quantity > 1)
      button->add_child(InventoryManager::make_quantity_label(quantity));
  }
}

} // namespace kasdor
