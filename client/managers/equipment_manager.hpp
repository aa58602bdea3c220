#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/managers/inventory_manager.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"
#include "shared/systems/equipment_system.hpp"

namespace kasdor {

class Button;
class NetworkClient;
class StatsManager;

// The eight equipment slots of the local player (a child of the player scene), kept in the
// stats mirror's record when the node is given one, and their buttons in `EquipmentPanel`. The
// server equips; this node asks, takes the slots and the backpack it is sent and works out what
// they add.
class EquipmentManager : public Node {
public:
  static constexpr const char* PANEL_NAME = "EquipmentPanel";
  struct SlotButton {
    const char* slot;
    const char* button;
  };
  static constexpr std::array<SlotButton, 8> SLOT_BUTTONS{{{"helmet", "HelmetSlot"},
                                                           {"armor", "ArmorSlot"},
                                                           {"legs", "LegsSlot"},
                                                           {"boots", "BootsSlot"},
                                                           {"weapon", "WeaponSlot"},
                                                           {"shield", "ShieldSlot"},
                                                           {"backpack", "BackpackSlot"},
                                                           {"ammo", "AmmunitionSlot"}}};

  EquipmentManager();

  void set_stats_manager(StatsManager* stats) { _stats = stats; }
  // The backpack that an "equip_result" replaces and redraws.
  void set_inventory_manager(InventoryManager* inventory) { _inventory = inventory; }
  // Where equip requests go and their replies come from (none: nothing is sent).
  void set_client(std::shared_ptr<NetworkClient> client);
  void set_tooltip(ItemTooltipHooks tooltip) { _tooltip = std::move(tooltip); }

  // The EquipmentSet: slot name -> ItemEntry or nil (replaced as a whole).
  const Dictionary& equipment() const;
  void set_equipment(const Dictionary& equipment);

  // Sends "equip_request" for the backpack entry at item_index and applies the next
  // "equip_result".
  void equip_item(const Dictionary& item_data, std::int64_t item_index);
  // A press on a slot button: nothing for an empty slot, else the interface click and
  // "unequip_request", applying the next "equip_result".
  void _on_slot_pressed(const std::string& slot);
  // Applies an "equip_result": refused, only a log line; else the slots and the backpack of the
  // reply, the bonuses and both views.
  void _on_equip_result(const Dictionary& result);
  // Works the bonuses out of the slots and emits bonuses_recalculated.
  EquipmentBonuses _recalculate_bonuses();
  const EquipmentBonuses& bonuses() const { return _bonuses; }

  // Redraws the eight slot buttons that the scene holds.
  void update_ui();
  // The button of a slot name inside EquipmentPanel (null when absent).
  Button* slot_button(const std::string& slot) const;
  // Requests still waiting for their "equip_result".
  int waiting_replies() const { return static_cast<int>(_waits.size()); }

  Signal<const EquipmentBonuses&> bonuses_recalculated;
  Signal<> ui_update_requested;
  // The interface click sound of a slot press.
  Signal<> click_sound_requested;

protected:
  // A reply that comes after the scene left the tree finds nobody waiting.
  void on_exit_tree() override;

private:
  void wait_for_reply();
  struct Bound {
    Button* button = nullptr;
    std::uint64_t pressed = 0, entered = 0, exited = 0;
  };

  StatsManager* _stats = nullptr;
  InventoryManager* _inventory = nullptr;
  Dictionary _own_equipment;
  EquipmentBonuses _bonuses;
  std::shared_ptr<NetworkClient> _client;
  ItemTooltipHooks _tooltip;
  std::vector<std::uint64_t> _waits;
  std::array<Bound, 8> _bound{};
};

} // namespace kasdor
