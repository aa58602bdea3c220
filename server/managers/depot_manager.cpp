/*
 * Lets a player look into the depot and move items between it and the inventory. Opening checks
 * the depot keeper and lists the contents. Deposits and withdrawals each pass a rule to one shared
 * routine, which runs it, commits depot and character together and answers with the new contents.
 * Between requests the session remembers whether the depot is in order, which decides if the next
 * change works in place or on a copy.
 */
#include "server/managers/depot_manager.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/change_set.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/depot_system.hpp"

namespace kasdor {

namespace {

bool signed_in(const ClientConnection& connection) {
  return connection.session && connection.session->entity;
}

// Ties the answer to the array's buffer address and size, so that a replaced or resized array is
// no longer taken as known.
void remember_order(PlayerSession& session, bool in_order) {
  session.depot_order_known = in_order;
  session.depot_order_buffer = session.depot_items.data();
  session.depot_order_size = session.depot_items.size();
}

// True means known to be in order, not merely checked. Code that reorders entries without changing
// buffer or size must clear the flag itself.
bool order_known(const PlayerSession& session) {
  return session.depot_order_known && session.depot_order_buffer == session.depot_items.data() &&
         session.depot_order_size == session.depot_items.size();
}

// Runs one depot rule and keeps the result only once the depot and the character are committed
// together: a crash between two single saves would duplicate or lose the entry. A depot known
// to be in order is changed in place (lent to the change, not copied) and taken back if the save
// fails; any other is worked on as a copy (and its order learnt for the next request).
template <class Rule>
Dictionary keep_once_stored(World& world, ClientConnection& connection, Rule rule) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  PlayerSession& session = *connection.session;
  const bool in_place = order_known(session);
  ChangeSet change(world);
  ChangeSet::Character& me = change.connected(connection);
  DepotUndo undo;
  if (in_place)
    change.lend_depot(me);
  else
    change.depot(me);
  Dictionary result = rule(me.depot, me.entity, in_place, undo);
  if (!readers::read_bool(result, "success")) {
    if (in_place) {
      // The lent depot has to go back to the session on this path too, and its order is noted only
      // afterwards, when the array is in its final place. A refused copy needs neither.
      change.give_back_depot(me); // a refusal changed nothing
      remember_order(session, true);
    }
    return result;
  }
  me.entity_changed = true;
  me.depot_changed = true;
  if (!change.commit()) {
    if (in_place) {
      // The undo comes first, so the session gets its depot back as it was before the rule ran.
      DepotSystem::take_back(me.depot, std::move(undo));
      change.give_back_depot(me);
      remember_order(session, true);
    }
    return SuccessResult::refuse("storage_error");
  }
  // A change made in place keeps the order, so only a depot worked on as a copy is scanned.
  remember_order(session, in_place || DepotSystem::is_in_order(session.depot_items));
  return DepotManager::content(session);
}

} // namespace

Dictionary DepotManager::content(const PlayerSession& session) {
  const Array& all = session.depot_items;
  // At most CONTENT_LIMIT entries are sent, from the front; the total count still covers the whole
  // depot.
  const auto shown = static_cast<std::ptrdiff_t>(std::min(all.size(), CONTENT_LIMIT));
  return SuccessResult::ok({{"depot_items", Array(all.begin(), all.begin() + shown)},
                            {"depot_total_count", static_cast<std::int64_t>(all.size())},
                            {"items", session.entity->items}});
}

Dictionary DepotManager::handle_open(World& world, ClientConnection& connection,
                                     const Dictionary& payload) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  std::shared_ptr<ServerNpc> npc = world.get_npc(readers::read_int(payload, "npc_id", -1));
  // The keeper must stand on the player's own map and be of the depot type; all other cases get
  // the same refusal.
  if (!npc || npc->map_id != connection.session->map_id ||
      npc->data.type != NpcData::NpcType::DEPOT) {
    return SuccessResult::refuse("npc_not_found");
  }
  return content(*connection.session);
}

Dictionary DepotManager::handle_deposit(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  // The item is named by its position in the inventory; -1 stands for a missing one.
  const std::int64_t index = readers::read_int(payload, "item_index", -1);
  return keep_once_stored(
      world, connection,
      [&](DepotState& depot, PlayerEntity& player, bool sorted, DepotUndo& undo) {
        return DepotSystem::deposit_item(depot, player.items, index, sorted, undo);
      });
}

Dictionary DepotManager::handle_withdraw(World& world, ClientConnection& connection,
                                         const Dictionary& payload) {
  // The entry is named by its uid, not its position, and the rule ignores whether the depot is
  // sorted.
  const std::int64_t uid = readers::read_int(payload, "depot_uid", -1);
  return keep_once_stored(
      world, connection, [&](DepotState& depot, PlayerEntity& player, bool, DepotUndo& undo) {
        return DepotSystem::withdraw_item(depot, player.items, player.capacity, uid, undo);
      });
}

} // namespace kasdor
