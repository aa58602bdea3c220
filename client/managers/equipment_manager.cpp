#include "client/managers/equipment_manager.hpp"

#include "client/managers/stats_manager.hpp"
#include "client/network/network_client.hpp"
#include "platform/readers.hpp"

namespace kasdor {

EquipmentManager::EquipmentManager()
    : Node("EquipmentManager"), _own_equipment(PlayerEntity::empty_equipment()) {}

void EquipmentManager::set_client(std::shared_ptr<NetworkClient> client) {
  if (_client && _reply_connection)
    _client->equip_result_received.disconnect(_reply_connection);
  _client = std::move(client);
  _reply_connection = 0;
  if (_client)
    _reply_connection = _client->equip_result_received.connect(
        lifetime(), [this](const Dictionary& r) { _on_equip_result(r); });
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

void EquipmentManager::equip_item(const Dictionary& /*item_data*/, std::int64_t item_index) {
  if (_client)
    _client->send_equip_request(item_index);
}

void EquipmentManager::_on_equip_result(const Dictionary& result) {
  if (const Variant* slots = result.find("equipment"); slots && slots->is_dictionary())
    set_equipment(slots->as_dictionary());
  _recalculate_bonuses();
  update_ui();
}

EquipmentBonuses EquipmentManager::_recalculate_bonuses() {
  _bonuses = EquipmentSystem::calculate_bonuses(equipment());
  bonuses_recalculated.emit(_bonuses);
  return _bonuses;
}

} // namespace kasdor
