/*
 * Moves loot from ground bags into backpacks and purses, either one whole bag at a player's
 * request or chosen entries from bags within reach. A requested bag is all or nothing: it leaves
 * the world only after the player, or the member chosen by the party cascade, has received
 * everything. Auto pickup is piecemeal and leaves in the bag whatever is unlisted or does not fit.
 * Both paths apply the same range and the same ownership rule.
 */
#include "server/managers/loot_manager.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/party_manager.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/world.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/entities/party.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/gold_system.hpp"
#include "shared/systems/hunt_helper_system.hpp"
#include "shared/systems/inventory_system.hpp"
#include "shared/systems/loot_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/party_system.hpp"
#include "shared/systems/quest_system.hpp"

namespace kasdor {

namespace {

std::string entry_name(const Variant& entry) { return LootSystem::bag_entry_name(entry); }

bool signed_in(const ClientConnection& c) { return c.session && c.session->entity; }

// Exact, case-sensitive match; list values that are not strings are passed over.
bool listed(const Array& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const Variant& v) { return v.is_string() && v.as_string() == name; });
}

Dictionary pickup_reply(std::int64_t drop_id, const PlayerEntity& player, std::int64_t gained,
                        Array quest_events, std::string message) {
  return RequestResult::ok({{"drop_id", drop_id},
                            {"items", player.items},
                            {"gold_gained", gained},
                            {"gold", player.gold},
                            {"quest_events", std::move(quest_events)},
                            {"message", std::move(message)}});
}

} // namespace

// Gold and items are first tried on copies, and the player is touched only when everything has
// fitted. If the third of three entries is refused, the first two exist only in the discarded
// copy.
bool LootManager::_give_whole_bag(World& world, PlayerEntity& player, const Array& items,
                                  std::int64_t gold, Array& quest_events) {
  std::int64_t new_gold = player.gold;
  if (!GoldSystem::credit(new_gold, gold))
    return false;
  Array backpack = player.items;
  for (const Variant& item : items) {
    if (!InventorySystem::add_item(backpack, player.capacity,
                                   LootSystem::backpack_entry_from_bag(item)))
      return false;
  }
  player.items = std::move(backpack);
  player.gold = new_gold;
  // Collect events are reported only after the backpack is in place, so a refused bag never
  // advances a quest.
  for (const Variant& item : items) {
    for (Variant& event :
         QuestSystem::report_event(player, world.quest_definitions, QuestData::COLLECT,
                                   entry_name(item), LootSystem::bag_entry_quantity(item))) {
      quest_events.push_back(std::move(event));
    }
  }
  return true;
}

bool LootManager::_can_collect(const World& world, std::int64_t owner_entity_id,
                               std::int64_t taker_entity_id) {
  if (owner_entity_id == -1 || owner_entity_id == taker_entity_id)
    return true;
  // Membership is looked up at the moment of pickup, so the owner's present party counts, not the
  // one at the time of the drop.
  const std::shared_ptr<Party> party = world.find_party_for_entity(owner_entity_id);
  return party && PartySystem::is_member(*party, taker_entity_id);
}

Dictionary LootManager::handle_pickup(World& world, ClientConnection& connection,
                                      const Dictionary& payload) {
  if (!signed_in(connection))
    return RequestResult::refuse("not_found");
  PlayerSession& session = *connection.session;
  PlayerEntity& player = *session.entity;
  // An id of the wrong type names no bag.
  const std::int64_t drop_id = readers::opt_int(payload, "drop_id").value_or(-1);
  const std::shared_ptr<GroundItemBag> bag = world.get_ground_item(drop_id);
  // Bags are looked up by id across the world, so the floor has to be compared as well: equal
  // coordinates on another floor would pass the distance test.
  if (!bag || bag->map_id != session.map_id)
    return RequestResult::refuse("not_found");
  if (!LootSystem::can_pickup(MovementSystem::distance(session.position, bag->position),
                              LootSystem::CLICK_PICKUP_RANGE)) {
    return RequestResult::refuse("too_far");
  }
  if (!_can_collect(world, bag->owner_entity_id, session.entity_id))
    return RequestResult::refuse("not_owner");

  // This is the party of the bag's owner. The check above has already ensured that a taker other
  // than the owner belongs to it.
  const std::shared_ptr<Party> party =
      bag->owner_entity_id == -1 ? nullptr : world.find_party_for_entity(bag->owner_entity_id);
  std::int64_t receiver_id = session.entity_id;
  Array quest_events;
  // With an active party the cascade picks who receives the bag, which may not be the player who
  // clicked. Without one, or with an inactive one, the taker gets it all.
  if (party && party->is_active) {
    LootCascadeResult cascade =
        PartyManager::try_cascade_loot(world, *party, bag->items, bag->gold);
    if (!cascade.ok)
      return RequestResult::refuse("inventory_full");
    // The receiver can differ from the taker only through this branch, so `party` is set wherever
    // the two differ below.
    receiver_id = cascade.recipient_entity_id;
    quest_events = std::move(cascade.quest_events);
  } else if (!_give_whole_bag(world, player, bag->items, bag->gold, quest_events)) {
    return RequestResult::refuse("inventory_full");
  }

  // The bag is copied before it leaves the world: it is the last record of what was taken.
  const Array items = bag->items;
  const std::int64_t gold = bag->gold;
  // Comes after the delivery, so each refusal above leaves the bag on the ground.
  world.remove_ground_item(drop_id);
  if (party)
    PartyManager::record_loot(world, *party, items, gold);
  std::string message = LootSystem::format_loot_message(items, gold);

  if (receiver_id == session.entity_id)
    return pickup_reply(drop_id, player, gold, std::move(quest_events), std::move(message));

  // Another member got the loot. That member, if connected, is sent their own new backpack and
  // purse, while the taker's reply shows the taker's unchanged goods, a gain of 0 and the notice.
  const std::string notice =
      PartyManager::notify_party_loot(world, *party, receiver_id, items, gold);
  if (std::shared_ptr<ClientConnection> receiver = world.get_player_connection(receiver_id);
      receiver && signed_in(*receiver)) {
    world.push_to(receiver->peer_id, NetworkProtocol::PICKUP_RESULT,
                  pickup_reply(drop_id, *receiver->session->entity, gold, Array{}, message));
    // The events belong to the receiver's quests, so they go to the receiver in a separate push
    // and stay out of the taker's reply.
    if (!quest_events.empty()) {
      world.push_to(receiver->peer_id, NetworkProtocol::QUEST_EVENTS_PUSH,
                    Dictionary{{"quest_events", std::move(quest_events)}});
    }
  }
  return pickup_reply(drop_id, player, 0, Array{}, notice);
}

// The hunt helper's tick calls this and pushes only an ok answer, so the refusals here do not
// reach the client from there.
Dictionary LootManager::handle_auto_pickup(World& world, ClientConnection& connection,
                                           const Array& item_names) {
  if (item_names.empty())
    return RequestResult::refuse("nothing_configured");
  if (!signed_in(connection))
    return RequestResult::refuse("not_found");
  PlayerSession& session = *connection.session;
  PlayerEntity& player = *session.entity;
  const std::shared_ptr<MapInstance> instance = world.get_map_instance(session.map_id);
  if (!instance)
    return RequestResult::refuse("not_found");

  // Worked out once before the walk, since gold is an amount in the bag and not an entry to match
  // by name.
  const bool takes_gold = listed(item_names, HuntHelperSystem::GOLD_COIN_NAME);
  Array taken;
  std::int64_t gold_gained = 0;
  std::vector<std::int64_t> emptied;
  // Only the player's own floor is walked, so no floor comparison is needed. A bag out of reach or
  // owned by others is skipped without ending the walk.
  for (const auto& [drop_id, bag] : instance->ground_items) {
    if (!bag ||
        !LootSystem::can_pickup(MovementSystem::distance(session.position, bag->position),
                                LootSystem::CLICK_PICKUP_RANGE) ||
        !_can_collect(world, bag->owner_entity_id, session.entity_id)) {
      continue;
    }
    Array kept;
    for (Variant& item : bag->items) {
      // The name is tested first, so an unlisted entry never reaches the backpack. The entry is
      // moved out only after this test, because a refused one must go back whole.
      if (listed(item_names, entry_name(item)) &&
          InventorySystem::add_item(player.items, player.capacity,
                                    LootSystem::backpack_entry_from_bag(item))) {
        taken.push_back(std::move(item));
      } else {
        kept.push_back(std::move(item));
      }
    }
    // Entries left behind keep their order. From a bag with two entries and 30 gold, where one
    // entry and gold are listed and fit, the other entry stays with 0 gold and the bag remains.
    bag->items = std::move(kept);
    // Gold that would overflow the purse stays in the bag.
    if (takes_gold && bag->gold > 0 && GoldSystem::credit(player.gold, bag->gold)) {
      gold_gained += bag->gold;
      bag->gold = 0;
    }
    // Only a bag with neither entries nor gold is removed.
    if (bag->items.empty() && bag->gold == 0)
      emptied.push_back(drop_id);
  }
  // Removed after the walk: removal changes the floor's list of bags.
  for (std::int64_t drop_id : emptied)
    world.remove_ground_item(drop_id);

  // Tells a fruitless walk from a successful one, so the client gets no message when nothing
  // moved.
  if (taken.empty() && gold_gained == 0)
    return RequestResult::refuse("nothing_to_loot");
  std::string message = LootSystem::format_loot_message(taken, gold_gained);
  return RequestResult::ok({{"items", player.items},
                            {"gold_gained", gold_gained},
                            {"gold", player.gold},
                            {"message", std::move(message)}});
}

} // namespace kasdor
