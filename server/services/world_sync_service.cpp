/*
 * Decides what clients learn about the world and builds the payloads, from full snapshots to
 * single state changes. Pushes and broadcasts only queue messages in the World; drain_outbound
 * later hands their bytes to the sender. The session's visible_entity_ids ties the parts together:
 * the snapshot fills it, the sweep compares it with what is in range, and the drain updates it as
 * broadcast spawns and despawns go out. It has to stay in step with what the client was sent.
 */
#include "server/services/world_sync_service.hpp"

#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/clock.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/guild_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/spawn_payloads.hpp"
#include "server/world/world.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/entities/party.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/guild_system.hpp"
#include "shared/systems/hunt_helper_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/party_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

namespace {

struct GuildFields {
  bool in_guild = false;
  std::string abbreviation;
  Color shield_color; // white
};

// A guild_id that names no guild, or one that does not list the character, shows no tag.
GuildFields guild_fields(World& world, const PlayerSession& session) {
  GuildService::ensure_loaded(world);
  GuildFields out;
  const GuildEntry* guild = GuildService::listed_guild(world, session);
  if (!guild)
    return out;
  out.in_guild = true;
  out.abbreviation = guild->abbreviation;
  out.shield_color = guild->shield_color;
  return out;
}

std::int64_t now_unix_whole() { return Clock::unix_seconds_int(); }

// The end moment is already unprotected: with an expiry of 5000, a clock of 4999 answers true and
// 5000 answers false. This expiry is on the Clock::now_ms() scale, not in unix seconds like the
// supporter expiry.
bool is_protected_now(const PlayerSession& session) {
  return Clock::now_ms() < session.login_protect_expires_at_ms;
}

} // namespace

// Compares squared distances, so no square root is needed, and counts the edge as inside. An
// offset of 300 by 400 gives 90000 + 160000 = 250000, which equals 500 squared and is still in
// range.
bool WorldSyncService::within_interest(Vector2 a, Vector2 b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
  return dx * dx + dy * dy <= INTEREST_RADIUS * INTEREST_RADIUS;
}

namespace {

// Collects what a puppet payload shows about a player, apart from the entity id, into one value
// that also serves as the cache key in puppet_spawn_message. A field added to the payload has to
// come from this key as well, or it could change while an older cached message still matches. The
// session and its entity must be set.
PuppetSpawnKey puppet_key(World& world, const ClientConnection& connection) {
  const PlayerSession& session = *connection.session;
  const PlayerEntity& entity = *session.entity;
  GuildFields guild = guild_fields(world, session);
  PuppetSpawnKey k;
  if (auto party = world.find_party_for_entity(session.entity_id)) {
    k.in_party = true;
    k.is_leader = PartySystem::is_leader(*party, session.entity_id);
    k.shared_exp_enabled = party->shared_exp_enabled;
  }
  k.character_name = session.display_name;
  k.position = session.position;
  k.level = entity.level;
  k.vocation = entity.vocation;
  k.outfit = entity.outfit;
  k.hp = entity.hp;
  k.max_hp = entity.max_hp;
  k.speed = entity.speed;
  k.combat_state = entity.combat_state;
  k.in_guild = guild.in_guild;
  k.guild_abbreviation = std::move(guild.abbreviation);
  k.guild_shield_color = guild.shield_color;
  k.in_pz = session.is_in_pz;
  // Protection and supporter status depend on the clock, so they are worked out at each call. Once
  // one lapses, the key differs from the earlier one.
  k.login_protected = is_protected_now(session);
  k.is_supporter = SupporterSystem::is_supporter(session.supporter_expires_at, now_unix_whole());
  return k;
}

// Reads nothing but the id and the key, so equal keys for one id give equal payloads. That is what
// allows one spawn message to be shared.
Dictionary puppet_payload(std::int64_t entity_id, const PuppetSpawnKey& k) {
  return Dictionary(Dictionary::DISTINCT, {
                                              {"entity_id", entity_id},
                                              {"character_name", k.character_name},
                                              {"position", k.position},
                                              {"level", k.level},
                                              {"vocation", k.vocation},
                                              {"outfit", k.outfit},
                                              {"hp", k.hp},
                                              {"max_hp", k.max_hp},
                                              {"speed", k.speed},
                                              {"combat_state", k.combat_state},
                                              {"in_guild", k.in_guild},
                                              {"guild_abbreviation", k.guild_abbreviation},
                                              {"guild_shield_color", k.guild_shield_color},
                                              {"in_pz", k.in_pz},
                                              {"login_protected", k.login_protected},
                                              {"in_party", k.in_party},
                                              {"is_leader", k.is_leader},
                                              {"shared_exp_enabled", k.shared_exp_enabled},
                                              {"is_supporter", k.is_supporter},
                                          });
}

} // namespace

Dictionary WorldSyncService::player_to_puppet_payload(World& world,
                                                      const ClientConnection& connection) {
  return puppet_payload(connection.session->entity_id, puppet_key(world, connection));
}

// Asks the world's spawn message cache for the message that fits this id and the player's present
// state. The builder makes its payload from the key it is handed, so message and key cannot
// disagree. drain_outbound empties the cache.
SharedMessage WorldSyncService::puppet_spawn_message(World& world,
                                                     const ClientConnection& connection) {
  const std::int64_t id = connection.session->entity_id;
  return world.spawn_messages.get(id, puppet_key(world, connection), [id](const PuppetSpawnKey& k) {
    return make_message(NetworkProtocol::SPAWN_PLAYER, puppet_payload(id, k));
  });
}

// The full view of a character, with the inventory, equipment, gold, quests and skills that the
// puppet payload leaves out. What other players see is built from the puppet form instead.
Dictionary WorldSyncService::player_to_spawn_payload(World& world,
                                                     const ClientConnection& connection) {
  const PlayerSession& session = *connection.session;
  const PlayerEntity& entity = *session.entity;
  const GuildFields guild = guild_fields(world, session);
  // One reading of the time serves both supporter fields, so is_supporter and
  // supporter_seconds_left cannot fall on different sides of a second.
  const std::int64_t now = now_unix_whole();
  return Dictionary{
      {"entity_id", session.entity_id},
      {"character_name", session.display_name},
      {"position", session.position},
      {"map_id", session.map_id},
      {"level", entity.level},
      {"vocation", entity.vocation},
      {"outfit", entity.outfit},
      {"hp", entity.hp},
      {"max_hp", entity.max_hp},
      {"speed", entity.speed},
      {"items", entity.items},
      {"equipment", entity.equipment},
      {"stats", stats_payload(entity, session)},
      {"skills", entity.skills},
      {"gold", entity.gold},
      {"bank_gold", entity.bank_gold},
      {"kasdor_coins", entity.kasdor_coins},
      {"in_guild", guild.in_guild},
      {"guild_abbreviation", guild.abbreviation},
      {"guild_shield_color", guild.shield_color},
      {"active_quests", active_quests_payload(world, entity)},
      {"stamina", stamina_payload(entity)},
      {"training_seconds", entity.training_seconds},
      {"combat_state", entity.combat_state},
      {"in_pz", session.is_in_pz},
      {"login_protected", is_protected_now(session)},
      {"pk_mode_enabled", entity.pk_mode_enabled},
      {"is_supporter", SupporterSystem::is_supporter(session.supporter_expires_at, now)},
      {"supporter_expires_at", session.supporter_expires_at},
      {"supporter_seconds_left", SupporterSystem::seconds_left(session.supporter_expires_at, now)},
  };
}

Dictionary WorldSyncService::stats_payload(const PlayerEntity& entity,
                                           const PlayerSession& session) {
  return Dictionary(
      Dictionary::DISTINCT,
      {
          {"hp", entity.hp},
          {"max_hp", entity.max_hp},
          {"mana", entity.mana},
          {"max_mana", entity.max_mana},
          {"level", entity.level},
          {"xp", entity.xp},
          {"max_xp", entity.max_xp},
          {"speed", entity.speed},
          {"attack", entity.attack_damage},
          {"defense", entity.defense},
          {"armor", entity.armor},
          {"cap_total", entity.cap_total},
          {"vocation", entity.vocation},
          {"outfit", entity.outfit},
          {"pvp_kill_count", entity.pvp_kill_count},
          {"skull_seconds", PlayerStateSystem::skull_seconds(entity, session, Clock::now_ms(),
                                                             Clock::unix_seconds())},
      });
}

Dictionary WorldSyncService::stamina_payload(const PlayerEntity& entity) {
  return Dictionary{{"stamina_minutes", entity.stamina_minutes},
                    {"bonus_stamina_minutes", entity.bonus_stamina_minutes}};
}

// Lists started and completed quests in the order in which the entity stores them. A quest in
// another state is left out, and so is one without a definition in the world, because name and
// objectives come from there.
Array WorldSyncService::active_quests_payload(const World& world, const PlayerEntity& entity) {
  Array out;
  for (std::size_t i = 0; i < entity.quests.size(); ++i) {
    const std::string& quest_id = entity.quests.key_at(i);
    const std::int64_t state = QuestSystem::get_quest_state(entity, quest_id);
    if (state != QuestSystem::STARTED && state != QuestSystem::COMPLETED)
      continue;
    const QuestData* definition = world.quest_definitions.find(quest_id);
    if (!definition)
      continue;
    out.push_back(Dictionary{{"quest_id", quest_id},
                             {"quest_name", definition->quest_name},
                             {"objectives", definition->objectives},
                             {"progress", QuestSystem::get_objective_progress(entity, quest_id)},
                             {"state", state}});
  }
  return out;
}

// Only queues the message; it leaves with the next drain_outbound, which drops it if the peer is
// no longer connected. The other push methods work alike.
void WorldSyncService::push_stats(World& world, const ClientConnection& connection) {
  world.push_to(connection.peer_id, NetworkProtocol::STATS_UPDATE,
                stats_payload(*connection.session->entity, *connection.session));
}

void WorldSyncService::push_stamina(World& world, const ClientConnection& connection) {
  world.push_to(connection.peer_id, NetworkProtocol::STAMINA_UPDATE,
                stamina_payload(*connection.session->entity));
}

void WorldSyncService::push_skills(World& world, const ClientConnection& connection) {
  world.push_to(connection.peer_id, NetworkProtocol::SKILLS_UPDATE,
                Dictionary{{"skills", connection.session->entity->skills}});
}

void WorldSyncService::push_hunt_helper_state(World& world, const ClientConnection& connection) {
  world.push_to(connection.peer_id, NetworkProtocol::HUNT_HELPER_UPDATE,
                HuntHelperSystem::build_state_payload(connection.session->entity->hunt_helper,
                                                      Clock::unix_seconds_int()));
}

// The drain applies no distance check to this type, so connected players anywhere on the floor get
// it, even those without the entity in their visible set. The supporter, login protection, outfit
// and damage broadcasts below behave the same way.
void WorldSyncService::broadcast_combat_state(World& world, const PlayerSession& session) {
  world.broadcast(
      NetworkProtocol::PLAYER_STATE_UPDATE,
      Dictionary{{"entity_id", session.entity_id}, {"combat_state", session.entity->combat_state}},
      session.map_id);
}

void WorldSyncService::broadcast_supporter_state(World& world, const PlayerSession& session,
                                                 bool is_supporter) {
  world.broadcast(NetworkProtocol::PLAYER_SUPPORTER_STATE,
                  Dictionary{{"entity_id", session.entity_id}, {"is_supporter", is_supporter}},
                  session.map_id);
}

void WorldSyncService::broadcast_login_protect_state(World& world, const PlayerSession& session,
                                                     bool is_protected) {
  world.broadcast(NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE,
                  Dictionary{{"entity_id", session.entity_id}, {"protected", is_protected}},
                  session.map_id);
}

void WorldSyncService::broadcast_outfit_update(World& world, const PlayerSession& session) {
  world.broadcast(NetworkProtocol::PLAYER_OUTFIT_UPDATE,
                  Dictionary{{"entity_id", session.entity_id}, {"outfit", session.entity->outfit}},
                  session.map_id);
}

void WorldSyncService::broadcast_entity_damaged(World& world, std::int64_t entity_id,
                                                const Entity& entity, const std::string& floor_id) {
  world.broadcast(
      NetworkProtocol::ENTITY_DAMAGED,
      Dictionary{{"entity_id", entity_id}, {"hp", entity.hp}, {"max_hp", entity.max_hp}}, floor_id);
}

// Answers whether the zone flag changed and broadcasts only then, so it can be called after every
// step. Position and map_id must already be the new ones: the tile is looked up in the given
// instance, and the message goes to session.map_id.
bool WorldSyncService::update_pz_state(World& world, ClientConnection& connection,
                                       MapInstance& instance) {
  PlayerSession& session = *connection.session;
  const bool in_pz = instance.is_protection_zone(MovementSystem::world_to_tile(session.position));
  if (in_pz == session.is_in_pz)
    return false;
  session.is_in_pz = in_pz;
  world.broadcast(NetworkProtocol::PLAYER_PZ_STATE,
                  Dictionary{{"entity_id", session.entity_id}, {"in_pz", in_pz}}, session.map_id);
  return true;
}

// Teleports within a floor or moves the player to another one. visible_entity_ids is not touched
// here; the next sweep compares it with the new surroundings and despawns what is not there.
void WorldSyncService::move_player_to_floor(World& world, ClientConnection& connection,
                                            const std::string& new_floor_id, Vector2 new_position) {
  PlayerSession& session = *connection.session;
  auto new_instance = world.get_map_instance(new_floor_id);
  if (!new_instance)
    return; // callers pass registered floors; an unknown one changes nothing
  // The stored walk starts from the old place. Left in, it would pull the player along the old
  // route after the jump.
  session._cached_path.clear();
  session._path_target.reset();
  session._next_step_ready_ms = 0;
  const Vector2 position = MovementSystem::snap_to_tile_center(new_position);

  // On the same floor the player list does not change, so one move marked as teleport is enough.
  // The drain tests the new position: players near the arrival point get the move, and those near
  // only the old place get a despawn from their own sweep.
  if (new_floor_id == session.map_id) {
    session.position = position;
    update_pz_state(world, connection, *new_instance);
    world.broadcast(
        NetworkProtocol::ENTITY_MOVED,
        Dictionary{{"entity_id", session.entity_id}, {"position", position}, {"teleport", true}},
        session.map_id);
    return;
  }

  // Queued while map_id still names the old floor; after the switch below it would go to the wrong
  // players.
  world.broadcast(NetworkProtocol::DESPAWN_ENTITY, Dictionary{{"entity_id", session.entity_id}},
                  session.map_id);
  // The player lists hold shared pointers, so the reference passed in is not enough to enter the
  // new list. The pointer is copied before the erase, which also keeps the connection alive if the
  // old list held the last one. The two later lookups cover a player who was not in the old list;
  // if they find nothing either, the session still moves but enters no list.
  std::shared_ptr<ClientConnection> self;
  if (auto old_instance = world.get_map_instance(session.map_id)) {
    self = old_instance->players.get(connection.peer_id);
    old_instance->players.erase(connection.peer_id);
  }
  if (!self)
    self = world.connections.get(connection.peer_id);
  if (!self)
    self = world.get_player_connection(session.entity_id);
  session.map_id = new_floor_id;
  session.position = position;
  if (self)
    new_instance->players.set(connection.peer_id, self);
  // Runs after map_id and position are set and before the spawn message, so the zone change goes
  // to the new floor and the spawn payload already carries the right in_pz.
  update_pz_state(world, connection, *new_instance);
  world.broadcast(puppet_spawn_message(world, connection), new_floor_id);
}

bool WorldSyncService::finalize_player_disconnect(World& world, ClientConnection& connection) {
  PlayerSession& session = *connection.session;
  session.entity->last_seen_at = Clock::unix_seconds();
  const bool saved = PersistenceService::save_character(world, session);
  world.entity_registry.unregister(session.entity_id);
  remove_from_floor(world, connection);
  return saved;
}

void WorldSyncService::remove_from_floor(World& world, ClientConnection& connection) {
  const PlayerSession& session = *connection.session;
  if (auto instance = world.get_map_instance(session.map_id)) {
    instance->players.erase(connection.peer_id);
  }
  world.broadcast(NetworkProtocol::DESPAWN_ENTITY, Dictionary{{"entity_id", session.entity_id}},
                  session.map_id);
}

// Records each listed id as visible, so that the next sweep does not send it again. An unknown
// floor gives four empty lists and an empty visible set.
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
      // The peer check above is not enough when the same character stands in the list under
      // another peer.
      if (other->session->entity_id == session.entity_id)
        continue;
      if (!within_interest(here, other->session->position))
        continue;
      players.push_back(player_to_puppet_payload(world, *other));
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
  // After a sweep at 1000 the next runs at 1300 or later. The time is set before the early return
  // below, so a sweep that finds nothing new also waits.
  session._next_interest_sweep_ms = now_ms + INTEREST_SWEEP_INTERVAL_MS;

  const Vector2 here = session.position;
  InsertionSet<std::int64_t>& visible = session.visible_entity_ids;
  // First a look without changing anything: when the entities in range are exactly the visible
  // ones, in the same order, the sweep has nothing to send and the set stays as it is (the
  // usual case, and no hashing at all).
  const bool keeps_own_id = visible.contains(session.entity_id);
  std::size_t matched = 0;
  bool unchanged = true;
  // Compares the next entity in range with the next id in the set. With 7 and 9 visible, meeting 7
  // then 9 leaves matched at 2 and unchanged true; meeting 9 first ends the comparison, and later
  // calls return at once.
  auto same = [&](std::int64_t id, Vector2 where) {
    if (!unchanged || !within_interest(here, where))
      return;
    unchanged = matched < visible.size() && visible.item_at(matched) == id;
    ++matched;
  };
  // Both passes use this one walk. Its order (players, monsters, npcs, bags) is the order in which
  // the sweep stores the set, and the first pass relies on that. A snapshot stores players last,
  // so the sweep after it may need the second pass, which sends no spawns for known ids but leaves
  // the set in walk order.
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
    // The walk skips the own id, so it is checked apart, and at the end, since the second pass
    // inserts it last.
    if (keeps_own_id) {
      unchanged = matched < visible.size() && visible.item_at(matched) == session.entity_id;
      ++matched;
    }
    // The counts must agree too: with 7 and 9 visible and only 7 in range, each comparison
    // succeeds but matched stays at 1, so 9 still needs its despawn.
    if (unchanged && matched == visible.size())
      return;
  }

  InsertionSet<std::int64_t> still_visible;
  // The message comes as a callable and is made only for an id that is new to the player, so
  // entities already in view cost no payload.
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
      at(o.session->entity_id, o.session->position, [&] { return puppet_spawn_message(world, o); });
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
  // What was visible but not met in range has moved away, been removed or belongs to another
  // floor. The out_of_range flag sets these despawns apart from the ones broadcast when a player
  // leaves a floor, which do not carry it.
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

// Direct messages go out before broadcasts, whatever order they were queued in. Visible sets
// change during the broadcast part, so a spawn earlier in the queue lets a later despawn of the
// same entity through.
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
        // The distance is taken from where the receiver stands at the drain, not when the message
        // was queued. A payload without a vector position reaches no one. The continue goes on to
        // the next receiver.
        if (!position.is_vector2() || !within_interest(receiver.position, position.as_vector2()))
          continue;
        // The spawn counts as seen from now on, so the next sweep does not send it again. A move
        // leaves the set alone.
        if (filter == Filter::SPAWN)
          receiver.visible_entity_ids.insert(entity_id);
        break;
      case Filter::DESPAWN:
        // Erasing and asking are one step: a receiver that does not have the entity gets no
        // despawn, and one that has it is told once.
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
