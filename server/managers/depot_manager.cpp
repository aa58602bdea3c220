#include "server/managers/depot_manager.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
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

// Runs one depot rule on copies of the depot and the character, then keeps the result only
// once both records are committed together: a crash between two single saves would duplicate
// or lose the entry.
template <class Rule>
Dictionary keep_once_stored(World& world, ClientConnection& connection, Rule rule) {
  if (!signed_in(connection))
    return SuccessResult::refuse("player_not_found");
  PlayerSession& session = *connection.session;
  DepotState depot{session.depot_items, session.depot_next_uid};
  PlayerEntity next = *session.entity;
  Dictionary result = rule(depot, next);
  if (!readers::read_bool(result, "success"))
    return result;
  std::vector<RecordWrite> writes;
  writes.push_back(PersistenceService::depot_write(session.display_name, std::move(depot.items),
                                                   depot.next_uid));
  writes.push_back(PersistenceService::player_write(world.owned_character(session.entity_id, next),
                                                    session.display_name));
  if (!DatabaseService::save_group(writes))
    return SuccessResult::refuse("storage_error");
  session.depot_items = PersistenceService::depot_items_of(std::move(writes.front()));
  session.depot_next_uid = depot.next_uid;
  session.entity->items = std::move(next.items);
  return DepotManager::content(session);
}

} // namespace

Dictionary DepotManager::content(const PlayerSession& session) {
  const Array& all = session.depot_items;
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
  if (!npc || npc->map_id != connection.session->map_id ||
      npc->data.type != NpcData::NpcType::DEPOT) {
    return SuccessResult::refuse("npc_not_found");
  }
  return content(*connection.session);
}

Dictionary DepotManager::handle_deposit(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  const std::int64_t index = readers::read_int(payload, "item_index", -1);
  return keep_once_stored(world, connection, [&](DepotState& depot, PlayerEntity& player) {
    return DepotSystem::deposit_item(depot, player.items, index);
  });
}

Dictionary DepotManager::handle_withdraw(World& world, ClientConnection& connection,
                                         const Dictionary& payload) {
  const std::int64_t uid = readers::read_int(payload, "depot_uid", -1);
  return keep_once_stored(world, connection, [&](DepotState& depot, PlayerEntity& player) {
    return DepotSystem::withdraw_item(depot, player.items, player.capacity, uid);
  });
}

} // namespace kasdor
