#include "server/services/world_sync_service.hpp"

#include <string_view>
#include <vector>

#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/player_spawns.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/spawn_payloads.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

bool WorldSyncService::within_interest(Vector2 a, Vector2 b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
  return dx * dx + dy * dy <= INTEREST_RADIUS * INTEREST_RADIUS;
}

Dictionary WorldSyncService::build_snapshot(World& world, ClientConnection& connection) {
  PlayerSession& session = *connection.session;
  Array monsters;
  Array npcs;
  Array ground_items;
  Array players;
  session.visible_entity_ids.clear();
  if (auto instance = world.get_map_instance(session.map_id)) {
    const Vector2 here = session.position;
    for (const auto& [id, monster] : instance->monsters) {
      if (!within_interest(here, monster->position))
        continue;
      monsters.push_back(SpawnPayloads::monster_to_spawn_payload(*monster));
      session.visible_entity_ids.insert(id);
    }
    for (const auto& [id, npc] : instance->npcs) {
      if (!within_interest(here, npc->position))
        continue;
      npcs.push_back(SpawnPayloads::npc_to_spawn_payload(*npc));
      session.visible_entity_ids.insert(id);
    }
    for (const auto& [id, bag] : instance->ground_items) {
      if (!within_interest(here, bag->position))
        continue;
      ground_items.push_back(SpawnPayloads::ground_item_to_spawn_payload(id, *bag));
      session.visible_entity_ids.insert(id);
    }
    for (const auto& [peer, other] : instance->players) {
      if (peer == connection.peer_id || !other || !other->session)
        continue;
      if (other->session->entity_id == session.entity_id)
        continue;
      if (!within_interest(here, other->session->position))
        continue;
      players.push_back(PlayerSpawns::puppet_payload(world, *other));
      session.visible_entity_ids.insert(other->session->entity_id);
    }
  }
  return Dictionary{{"monsters", std::move(monsters)},
                    {"npcs", std::move(npcs)},
                    {"ground_items", std::move(ground_items)},
                    {"players", std::move(players)}};
}

void WorldSyncService::run_interest_sweep(World& world, ClientConnection& connection,
                                          MapInstance& instance, std::int64_t now_ms) {
  PlayerSession& session = *connection.session;
  if (now_ms < session._next_interest_sweep_ms)
    return;
  session._next_interest_sweep_ms = now_ms + INTEREST_SWEEP_INTERVAL_MS;

  const Vector2 here = session.position;
  InsertionSet<std::int64_t>& visible = session.visible_entity_ids;
  // First a look without changing anything: when the entities in range are exactly the visible
  // ones, in the same order, the sweep has nothing to send and the set stays as it is (the
  // usual case, and no hashing at all).
  const bool keeps_own_id = visible.contains(session.entity_id);
  std::size_t matched = 0;
  bool unchanged = true;
  auto same = [&](std::int64_t id, Vector2 where) {
    if (!unchanged || !within_interest(here, where))
      return;
    unchanged = matched < visible.size() && visible.item_at(matched) == id;
    ++matched;
  };
  auto each_other = [&](auto&& visit) {
    for (const auto& [peer, other] : instance.players) {
      // The player's own character is never swept: its own spawn stays visible to it.
      if (peer == connection.peer_id || !other || !other->session)
        continue;
      if (other->session->entity_id == session.entity_id)
        continue;
      visit.player(*other);
    }
    for (const auto& [id, monster] : instance.monsters)
      visit.monster(id, *monster);
    for (const auto& [id, npc] : instance.npcs)
      visit.npc(id, *npc);
    for (const auto& [id, bag] : instance.ground_items)
      visit.bag(id, *bag);
  };
  struct Look {
    decltype(same)& at;
    void player(const ClientConnection& o) { at(o.session->entity_id, o.session->position); }
    void monster(std::int64_t id, const ServerMonster& m) { at(id, m.position); }
    void npc(std::int64_t id, const ServerNpc& n) { at(id, n.position); }
    void bag(std::int64_t id, const GroundItemBag& b) { at(id, b.position); }
  };
  each_other(Look{same});
  if (unchanged) {
    if (keeps_own_id) {
      unchanged = matched < visible.size() && visible.item_at(matched) == session.entity_id;
      ++matched;
    }
    if (unchanged && matched == visible.size())
      return;
  }

  InsertionSet<std::int64_t> still_visible;
  auto consider = [&](std::int64_t id, Vector2 where, auto&& message) {
    if (!within_interest(here, where))
      return;
    still_visible.insert(id);
    if (!visible.contains(id))
      world.push_to(connection.peer_id, message());
  };
  struct Send {
    decltype(consider)& at;
    World& world;
    void player(const ClientConnection& o) {
      at(o.session->entity_id, o.session->position,
         [&] { return PlayerSpawns::spawn_message(world, o); });
    }
    void monster(std::int64_t id, const ServerMonster& m) {
      at(id, m.position,
         [&] { return SpawnPayloads::monster_spawn_message(world.spawn_messages, m); });
    }
    void npc(std::int64_t id, const ServerNpc& n) {
      at(id, n.position, [&] { return SpawnPayloads::npc_spawn_message(world.spawn_messages, n); });
    }
    void bag(std::int64_t id, const GroundItemBag& b) {
      at(id, b.position,
         [&] { return SpawnPayloads::ground_item_spawn_message(world.spawn_messages, id, b); });
    }
  };
  each_other(Send{consider, world});
  for (std::int64_t id : visible.items()) {
    if (id == session.entity_id || still_visible.contains(id))
      continue;
    world.push_to(connection.peer_id, NetworkProtocol::DESPAWN_ENTITY,
                  Dictionary(Dictionary::DISTINCT, {{"entity_id", id}, {"out_of_range", true}}));
  }
  // The own id, when a floor broadcast put it there, stays: the sweep never despawns it.
  if (keeps_own_id)
    still_visible.insert(session.entity_id);
  visible = std::move(still_visible);
}

void WorldSyncService::drain_outbound(World& world, const Sender& send) {
  // Take the queues first: what a sender might queue goes out with the next drain.
  std::vector<OutboundEvent> events;
  std::vector<OutboundBroadcast> broadcasts;
  events.swap(world.outbound_events);
  broadcasts.swap(world.outbound_broadcasts);
  world.spawn_messages.clear();

  for (const OutboundEvent& event : events) {
    // Ghosts and dropped peers are not in connections: their messages go nowhere.
    if (!world.connections.contains(event.peer_id))
      continue;
    send(event.peer_id, event.message->bytes());
  }

  for (const OutboundBroadcast& message : broadcasts) {
    enum class Filter { MOVE, SPAWN, DESPAWN, ALL };
    Filter filter = Filter::ALL;
    const std::string_view type = message.type();
    if (type == NetworkProtocol::ENTITY_MOVED) {
      filter = Filter::MOVE;
    } else if (type == NetworkProtocol::SPAWN_PLAYER || type == NetworkProtocol::SPAWN_MONSTER ||
               type == NetworkProtocol::SPAWN_NPC || type == NetworkProtocol::SPAWN_GROUND_ITEM) {
      filter = Filter::SPAWN;
    } else if (type == NetworkProtocol::DESPAWN_ENTITY) {
      filter = Filter::DESPAWN;
    }
    const Variant& position = message.payload().get("position");
    const std::int64_t entity_id = message.payload().get("entity_id").to_int(-1);
    for (const auto& [peer, connection] : world.connections) {
      if (!connection || !connection->session)
        continue;
      PlayerSession& receiver = *connection->session;
      if (receiver.map_id != message.floor_id)
        continue;
      switch (filter) {
      case Filter::MOVE:
      case Filter::SPAWN:
        if (!position.is_vector2() || !within_interest(receiver.position, position.as_vector2()))
          continue;
        if (filter == Filter::SPAWN)
          receiver.visible_entity_ids.insert(entity_id);
        break;
      case Filter::DESPAWN:
        if (!receiver.visible_entity_ids.erase(entity_id))
          continue;
        break;
      case Filter::ALL:
        break;
      }
      send(peer, message.message->bytes()); // encoded at the first receiver, then shared
    }
  }
}

} // namespace kasdor
