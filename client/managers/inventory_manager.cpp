#include "client/managers/inventory_manager.hpp"

#include "client/managers/stats_manager.hpp"
#include "platform/readers.hpp"

namespace kasdor {

InventoryManager::InventoryManager() : Node("InventoryManager") {}

const Array& InventoryManager::items() const { return _stats ? _stats->entity.items : _own_items; }

void InventoryManager::set_items(const Array& items) {
  if (_stats)
    _stats->entity.items = items;
  else
    _own_items = items;
}

std::int64_t InventoryManager::get_item_count(const std::string& item_name) const {
  for (const Variant& v : items()) {
    if (!v.is_dictionary())
      continue;
    const Dictionary& entry = v.as_dictionary();
    if (readers::read_string(entry, "name") == item_name)
      return readers::read_int(entry, "quantity");
  }
  return 0;
}

void InventoryManager::_on_inventory_item_used(const Dictionary& item, std::int64_t index) {
  click_sound_requested.emit();
  if (item.has("slot"))
    equipment_used.emit(item, index);
  else
    consumable_used.emit(item);
}

} // namespace kasdor
