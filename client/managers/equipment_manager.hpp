#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"
#include "shared/systems/equipment_system.hpp"

namespace kasdor {

class NetworkClient;
class StatsManager;

// The eight equipment slots of the local player (a child of the player scene), kept in the
// stats mirror's record when the node is given one. The server equips; this node asks, takes
// the slots it is sent and works out what they add.
class EquipmentManager : public Node {
public:
  EquipmentManager();

  void set_stats_manager(StatsManager* stats) { _stats = stats; }
  // Where equip requests go and their replies come from (none: equip_item sends nothing).
  void set_client(std::shared_ptr<NetworkClient> client);

  // The EquipmentSet: slot name -> ItemEntry or nil (replaced as a whole).
  const Dictionary& equipment() const;
  void set_equipment(const Dictionary& equipment);

  // Sends "equip_request" for the backpack entry at item_index; the reply is applied when it
  // arrives.
  void equip_item(const Dictionary& item_data, std::int64_t item_index);
  // Applies an "equip_result": its `equipment` when present, then the bonuses and the view.
  void _on_equip_result(const Dictionary& result);
  // Works the bonuses out of the slots and emits bonuses_recalculated.
  EquipmentBonuses _recalculate_bonuses();
  const EquipmentBonuses& bonuses() const { return _bonuses; }

  void update_ui() { ui_update_requested.emit(); }

  Signal<const EquipmentBonuses&> bonuses_recalculated;
  Signal<> ui_update_requested;

private:
  StatsManager* _stats = nullptr;
  Dictionary _own_equipment;
  EquipmentBonuses _bonuses;
  std::shared_ptr<NetworkClient> _client;
  std::uint64_t _reply_connection = 0;
};

} // namespace kasdor
