/*
 * Lets a signed-in player wear, take off and drink things from the backpack. Equipping and
 * unequipping work on copies of the equipment and backpack, and only wear puts both copies in
 * place, so a refusal on the way simply drops them. Drinking edits the character directly, which
 * is why all its checks come before the first change.
 */
#include "server/managers/server_inventory_manager.hpp"

#include <algorithm>
#include <string>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/equipment_system.hpp"
#include "shared/systems/inventory_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

namespace {

// The match is exact. The pointer leads into a constant table and stays valid; null means the item
// cannot be drunk.
const ServerInventoryManager::ConsumablePotion* find_potion(std::string_view name) {
  for (const auto& potion : ServerInventoryManager::CONSUMABLE_POTIONS) {
    if (potion.item_name == name)
      return &potion;
  }
  return nullptr;
}

// Takes units from the entry at that position, which leaves the list at 0.
void take_units(Array& items, std::size_t at, std::int64_t units) {
  Dictionary& entry = items[at].as_dictionary();
  // An entry without a quantity counts as one unit. Taking 30 from 100 leaves 70 in place, while
  // taking 1 from an entry without a quantity erases it and shifts later positions down.
  const std::int64_t left = whole_numbers::subtract(readers::read_int(entry, "quantity", 1), units);
  if (left <= 0) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    entry.set("quantity", left);
  }
}

// The new equipment and backpack replace the old ones only once every step has passed.
Dictionary wear(World& world, ClientConnection& connection, Dictionary equipment, Array items) {
  PlayerEntity& player = *connection.session->entity;
  player.equipment = std::move(equipment);
  player.items = std::move(items);
  // Recalculation must come before the push, or the client would be sent stats that still belong
  // to the old equipment.
  StatCalculator::recalculate(player);
  PlayerStatePushes::stats(world, connection);
  return RequestResult::ok({{"equipment", player.equipment}, {"items", player.items}});
}

bool signed_in(const ClientConnection& connection) {
  return connection.session && connection.session->entity;
}

} // namespace

Dictionary ServerInventoryManager::handle_equip(World& world, ClientConnection& connection,
                                                const Dictionary& payload) {
  if (!signed_in(connection))
    return RequestResult::refuse("player_not_found");
  PlayerEntity& player = *connection.session->entity;
  const std::int64_t index = readers::read_int(payload, "item_index", -1);
  // A missing index reads as -1 and is refused here, before the cast to an unsigned type would
  // turn it into a huge position. With 5 entries, 0 to 4 pass.
  if (index < 0 || index >= static_cast<std::int64_t>(player.items.size()))
    return RequestResult::refuse("invalid_item");
  const std::size_t at = static_cast<std::size_t>(index);
  if (!player.items[at].is_dictionary())
    return RequestResult::refuse("not_equippable");

  Dictionary equipment = player.equipment;
  const EquipOutcome outcome =
      EquipmentSystem::equip(equipment, player.items[at].as_dictionary(), player.vocation);
  if (!outcome.success)
    return RequestResult::refuse(outcome.reason);
  Array items = player.items;
  // Units leave before the old piece comes in, so the index still points at the chosen entry and
  // add_item sees the backpack without what was just put on.
  take_units(items, at, outcome.consumed_quantity);
  // The piece or other ammunition coming off needs room under the capacity worn until now.
  if (outcome.previous_item.is_dictionary() &&
      !InventorySystem::add_item(items, player.capacity, outcome.previous_item.as_dictionary())) {
    return RequestResult::refuse("inventory_full");
  }
  return wear(world, connection, std::move(equipment), std::move(items));
}

Dictionary ServerInventoryManager::handle_unequip(World& world, ClientConnection& connection,
                                                  const Dictionary& payload) {
  if (!signed_in(connection))
    return RequestResult::refuse("player_not_found");
  PlayerEntity& player = *connection.session->entity;
  Dictionary equipment = player.equipment;
  // The piece comes off the copy, so the character still wears it if the backpack then turns it
  // away.
  const Variant taken = EquipmentSystem::unequip(equipment, readers::read_string(payload, "slot"));
  if (!taken.is_dictionary())
    return RequestResult::refuse("slot_empty");
  Array items = player.items;
  // Capacity is still the one calculated with the piece worn, as the stats change only in wear.
  if (!InventorySystem::add_item(items, player.capacity, taken.as_dictionary()))
    return RequestResult::refuse("inventory_full");
  return wear(world, connection, std::move(equipment), std::move(items));
}

Dictionary ServerInventoryManager::handle_use_item(World&, ClientConnection& connection,
                                                   const Dictionary& payload) {
  if (!signed_in(connection))
    return RequestResult::refuse("player_not_found");
  PlayerSession& session = *connection.session;
  PlayerEntity& player = *session.entity;
  // A potion would lift a corpse above 0 hp and spare it the respawn.
  if (player.is_dead())
    return RequestResult::refuse("player_dead");
  const std::string name = readers::read_string(payload, "item_name");
  const ConsumablePotion* potion = find_potion(name);
  if (!potion)
    return RequestResult::refuse("not_consumable");
  if (InventorySystem::get_item_count(player.items, name) <= 0)
    return RequestResult::refuse("item_not_found");
  const std::int64_t now = Clock::now_ms();
  // After a drink at 5000 the next is refused at 5999 and allowed at 6000.
  if (now < session.next_potion_ready_ms)
    return RequestResult::refuse("item_on_cooldown");
  const bool mana = potion->restores == Restores::MANA;
  // A reference, so raising the pool below changes the player's own mana or health.
  double& pool = mana ? player.mana : player.hp;
  const double max = mana ? player.max_mana : player.max_hp;
  // Checked before the removal, so a full pool costs no potion.
  if (pool >= max)
    return RequestResult::refuse(mana ? "mana_full" : "hp_full");

  InventorySystem::remove_item(player.items, Dictionary{{"name", name}});
  // The surplus is lost: 90 health plus 50 with a maximum of 120 gives 120.
  pool = std::min(pool + potion->amount, max);
  // Set only after a successful drink, so refused attempts never lengthen the wait.
  session.next_potion_ready_ms = now + POTION_COOLDOWN_MS;
  return RequestResult::ok(
      {{"item_name", name}, {"hp", player.hp}, {"mana", player.mana}, {"items", player.items}});
}

} // namespace kasdor
