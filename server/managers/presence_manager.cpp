/*
 * Brings a character into the world, takes it out again and moves it between floors. Entry builds
 * a session from the stored account, character and location, adds the connection to the world,
 * then builds the replies and tells the others. Each departure that removes the player goes
 * through remove_from_world, which settles a death, removes the player and saves, in that order. A
 * connection dropped while logout is barred leaves its session behind as a ghost, which a later
 * call with one of the ghost departures takes out.
 */
#include "server/managers/presence_manager.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/chat_manager.hpp"
#include "server/managers/friend_manager.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/party_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/services/account_service.hpp"
#include "server/services/combat_broadcasts.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/player_spawns.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/hunt_helper_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/spell_system.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// The limit for each axis of a stored position: exactly this value still passes, anything beyond
// it resets the location.
constexpr double MAX_STORED_COORDINATE = TileGridConfig::MAX_WORLD_COORDINATE;

// "%g" keeps six significant digits and drops trailing zeros: 16.0 gives "16" and 1234567.0 gives
// "1.23457e+06". Even the longest result fits well within the buffer.
std::string format_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string format_vector(Vector2 v) {
  return std::string("(")
      .append(format_number(v.x))
      .append(", ")
      .append(format_number(v.y))
      .append(")");
}

// Fills in the refusal alone; the connection and the replies keep their defaults.
PresenceManager::Arrival refused(std::string_view reason) {
  PresenceManager::Arrival out;
  out.refusal = RequestResult::refuse(reason);
  return out;
}

// The account's supporter status; no account record leaves the session's defaults.
void load_account(PlayerSession& session, std::int64_t now_unix) {
  Loaded<std::shared_ptr<AccountEntity>> account =
      AccountService::load_account(session.account_username);
  if (!account.found())
    return;
  session.supporter_expires_at = account.value->supporter_expires_at;
  // Judged against the time of entry that the caller passes in, so a status that runs out later
  // does not change this flag by itself.
  session.supporter_broadcast_active =
      SupporterSystem::is_supporter(session.supporter_expires_at, now_unix);
}

// The character, its depot and its friends from the store; false (logged) when one of them
// exists but cannot be read. Such a record is never replaced: saving the fresh character (or an
// empty depot) at the next change would destroy it.
bool load_character(PlayerSession& session) {
  const std::string& name = session.display_name;
  Loaded<std::shared_ptr<PlayerEntity>> character = PersistenceService::load_player(name);
  Loaded<Dictionary> depot = PersistenceService::load_player_depot(name);
  Loaded<Array> friends = PersistenceService::load_player_friends(name);
  // All three records are checked before any of them is copied, so a refusal leaves the session's
  // character, depot and friends untouched.
  if (character.unreadable() || depot.unreadable() || friends.unreadable()) {
    // Names only the first unreadable table in this order: with depot and friends both unreadable,
    // the log shows DEPOT_TABLE.
    const std::string_view table = character.unreadable() ? PersistenceService::PLAYERS_TABLE
                                   : depot.unreadable()   ? PersistenceService::DEPOT_TABLE
                                                          : PersistenceService::FRIENDS_TABLE;
    Log::error("GameServer: " + DatabaseService::unreadable_record(table, name) +
               " -- sign-in refused.");
    return false;
  }
  // With no stored character the session keeps the entity it already has, which is how a new
  // character enters.
  if (character.found())
    session.entity = character.value;
  session.depot_items = readers::read_array(depot.value, "items");
  session.depot_next_uid = readers::read_int(depot.value, "next_uid", 1);
  session.depot_order_known = false;
  for (const Variant& f : friends.value) {
    // An entry that is not a string is skipped, so one malformed friend does not cost the whole
    // sign-in.
    if (f.is_string())
      session.friends.push_back(f.as_string());
  }
  return true;
}

// Where the character stands: its stored place on a tile centre, or, when that is unreadable,
// off the world's bounds, on an unknown floor or on a tile nobody can stand on, the place a
// respawn puts it, saved at once.
void place_character(World& world, PlayerSession& session) {
  const std::string& name = session.display_name;
  Loaded<Dictionary> location = PersistenceService::load_player_location(name);
  std::string floor_id(World::DEFAULT_FLOOR_ID);
  Vector2 position{};
  // Stays empty as long as the stored place is usable. Each failed check below writes its reason
  // here, and a non-empty text triggers the reset at the end.
  std::string cause;
  if (location.unreadable()) {
    cause = DatabaseService::unreadable_record(PersistenceService::LOCATIONS_TABLE, name);
  } else {
    floor_id = readers::read_string(location.value, "map_id", World::DEFAULT_FLOOR_ID);
    std::optional<Vector2> stored = readers::opt_finite_vector2(location.value, "position");
    // A record without a position counts as the origin, not as invalid. The character then stands
    // on the tile that holds (0, 0), with nothing logged or saved if that tile is walkable; a
    // position that is present but malformed leads to the reset instead.
    if (!location.value.has("position"))
      stored = Vector2{};
    // The test for a missing value must come first, since the other two dereference it. The range
    // is checked on the raw value, before it is turned into tile numbers.
    if (!stored || std::fabs(stored->x) > MAX_STORED_COORDINATE ||
        std::fabs(stored->y) > MAX_STORED_COORDINATE) {
      cause = "invalid position " + to_debug_string(location.value.get("position"));
    } else {
      // The tile tested below is taken from the snapped position, so the tile found walkable is
      // the one the character will stand on.
      position = MovementSystem::snap_to_tile_center(*stored);
      std::shared_ptr<MapInstance> instance = world.get_map_instance(floor_id);
      Vector2i tile = MovementSystem::world_to_tile(position);
      if (!instance) {
        cause = "floor '" + floor_id + "' não está registrado";
      } else if (!MovementSystem::is_tile_walkable(tile, &instance->movement_grid)) {
        cause = "posição " + format_vector(*stored) + " (tile (" + std::to_string(tile.x) + ", " +
                std::to_string(tile.y) + ")) não é andável no floor '" + floor_id + "'";
      }
    }
  }
  if (!cause.empty()) {
    Log::error("GameServer: '" + name + "' tinha localização salva inválida (" + cause +
               ") -- resetando pro overworld default.");
    // Floor and position are reset together even when only one was bad, because a position that is
    // fine on one floor may be blocked on another.
    floor_id = World::DEFAULT_FLOOR_ID;
    position = MovementSystem::tile_to_world_center({0, 0});
    // Once stored, this replaces the bad record, so the next sign-in starts from a valid place and
    // does not repeat the reset.
    PersistenceService::save_player_location(name, floor_id, position);
  }
  session.map_id = floor_id;
  session.position = position;
}

// What the character is as it enters: alive, with its hunt helper's state and the skull its
// kill count earns (the shown state is not stored).
void ready_character(PlayerSession& session, std::int64_t now_unix) {
  PlayerEntity& entity = *session.entity;
  // Only a character stored without hp is refilled, and then its mana too; one stored with 1 hp
  // enters with 1 hp and its mana as it was.
  if (entity.hp <= 0) {
    entity.hp = entity.max_hp;
    entity.mana = entity.max_mana;
  }
  session.hunt_helper_broadcast_active = HuntHelperSystem::is_active(entity.hunt_helper, now_unix);
  entity.combat_state = PlayerStateSystem::skull_for_kill_count(entity.pvp_kill_count);
}

// Saved (or not), out of the world, and the others and its friends told.
PresenceManager::Departed depart(World& world, ClientConnection& connection, Scheduler* scheduler,
                                 std::string_view why) {
  // A copy, because the log line and both notices below need the name after the player has been
  // removed.
  const std::string name = connection.session->display_name;
  const bool saved = PresenceManager::remove_from_world(world, connection, scheduler);
  Log::info("GameServer: '" + name + "' left the world (" + std::string(why) + ")" +
            (saved ? "." : "; the character could not be saved."));
  // The notices go out even when the save failed, since the player has left the world either way.
  ChatManager::broadcast_system_message(world, name + " left.");
  FriendManager::notify_status_change(world, name, false);
  return saved ? PresenceManager::Departed::SAVED : PresenceManager::Departed::NOT_SAVED;
}

// Handles a lost connection. Trade, party and pending logout are ended in either case; can_logout
// then decides whether the character leaves now or its session stays as a ghost.
PresenceManager::Departed drop(World& world, ClientConnection& connection, Scheduler* scheduler) {
  PlayerSession& session = *connection.session;
  const std::int64_t entity_id = session.entity_id;
  // The escrow goes back first, so that what is saved below holds it.
  TradeManager::cancel_trade_for_entity(world, entity_id, "disconnect");
  PartyManager::leave_party_for_entity(world, entity_id, "disconnect");
  LogoutManager::cancel_on_disconnect(connection, scheduler);
  PresenceManager::Departed out = PresenceManager::Departed::STAYS_AS_GHOST;
  if (PlayerStateSystem::can_logout(*session.entity, session, Clock::now_ms())) {
    out = depart(world, connection, scheduler,
                 session.logout_granted ? "logged out" : "connection lost");
  } else {
    session.is_ghost = true;
    Log::info("GameServer: '" + session.display_name +
              "' lost its connection in a fight with players and stays in the world as a "
              "ghost until the fight's block ends.");
  }
  // Done for ghosts too: the character stays, but its connection is no longer listed under this
  // peer id. The connection is still read on the next lines, so the caller must hold its own
  // shared pointer to it during the call.
  world.connections.erase(connection.peer_id);
  // Cooldowns are kept per connection, and a connection's id never comes back.
  SpellSystem::instance().clear_cooldowns(connection.peer_id);
  return out;
}

} // namespace

// Every check that can refuse comes before add_player, so a refused sign-in puts no player into
// the world, although place_character may already have saved a reset location. The player's first
// messages are returned in the arrival, while those to others are sent from here.
PresenceManager::Arrival PresenceManager::enter_world(World& world, int peer_id,
                                                      const std::string& character_name,
                                                      const std::string& account_username) {
  auto session = std::make_shared<PlayerSession>(peer_id, character_name);
  session->account_username = account_username;
  // One reading serves both the supporter flag and the hunt helper, so both are judged at the same
  // second.
  const std::int64_t now_unix = Clock::unix_seconds_int();
  load_account(*session, now_unix);
  if (!load_character(*session))
    return refused("character_load_failed");
  // Runs after the character has loaded, so a sign-in refused for unreadable data does not also
  // overwrite the stored location.
  place_character(world, *session);
  std::shared_ptr<MapInstance> instance = world.get_map_instance(session->map_id);
  // place_character has already swapped an unknown floor for DEFAULT_FLOOR_ID, so this fails only
  // when the default floor itself is not registered.
  if (!instance) {
    Log::error("GameServer: floor '" + session->map_id +
               "' does not exist in this world -- sign-in of '" + character_name + "' refused.");
    return refused("floor_unavailable");
  }
  // Needs the loaded entity, and comes before add_player so that the player is never in the world
  // with the 0 hp it may have been stored with.
  ready_character(*session, now_unix);

  Arrival arrival;
  arrival.connection = std::make_shared<ClientConnection>();
  ClientConnection& connection = *arrival.connection;
  connection.peer_id = peer_id;
  connection.session = session;
  world.add_player(arrival.connection);
  // Zone state and login protection are settled before any message describing the player is built.
  CombatBroadcasts::update_pz_state(world, connection, *instance);
  PlayerStateSystem::trigger_login_protect(*session, Clock::now_ms());
  Log::info("GameServer: '" + character_name + "' (account '" + account_username +
            "') entered the world on floor '" + session->map_id + "'.");

  // The snapshot after the own spawn: building it sets what the client has been shown.
  arrival.replies.push_back(make_message(P::AUTH_RESULT, RequestResult::ok()));
  arrival.replies.push_back(
      make_message(P::SPAWN_PLAYER, PlayerSpawns::own_payload(world, connection)));
  arrival.replies.push_back(
      make_message(P::WORLD_SNAPSHOT, WorldSyncService::build_snapshot(world, connection)));

  // Limited to the floor entered, unlike the "joined" line below, which is given no floor.
  world.broadcast(PlayerSpawns::spawn_message(world, connection), session->map_id);
  ChatManager::send_history(world, peer_id);
  ChatManager::broadcast_system_message(world, character_name + " joined.");
  FriendManager::notify_status_change(world, character_name, true);
  PlayerStatePushes::hunt_helper_state(world, connection);
  return arrival;
}

// The departure decides how much is cleaned up and told. DROP does the full cleanup and may leave
// a ghost; the ghost departures skip what drop already did; SHUTDOWN removes and saves without
// telling chat or friends.
PresenceManager::Departed PresenceManager::leave_world(World& world, ClientConnection& connection,
                                                       Scheduler* scheduler, Departure departure) {
  switch (departure) {
  case Departure::DROP:
    return drop(world, connection, scheduler);
  case Departure::GHOST_RELEASED:
    return depart(world, connection, scheduler, "ghost released: its fight with players has ended");
  case Departure::GHOST_KILLED:
    return depart(world, connection, scheduler, "ghost killed in a fight with players");
  case Departure::SHUTDOWN:
    // A ghost's trade was cancelled when it dropped.
    if (!connection.session->is_ghost)
      TradeManager::cancel_trade_for_entity(world, connection.session->entity_id, "disconnect");
    return remove_from_world(world, connection, scheduler) ? Departed::SAVED : Departed::NOT_SAVED;
  }
  // Reached only by a value outside the cases above; nothing has been removed or saved then.
  return Departed::NOT_SAVED;
}

bool PresenceManager::remove_from_world(World& world, ClientConnection& connection,
                                        Scheduler* scheduler) {
  PlayerSession& session = *connection.session;
  // Leaving must not undo a death: saved dead, it would sign in again healed where it fell. It
  // vanishes where it fell and is saved where a respawn would have put it.
  const bool died = RespawnManager::apply_death_on_leaving(world, connection, scheduler);
  // Comes before the move to the respawn place, while the session still names the floor and
  // position where the player stood.
  world.remove_player(connection);
  if (died)
    RespawnManager::move_to_respawn_place(session);
  // Set before the save so that the stored record carries it.
  session.entity->last_seen_at = Clock::unix_seconds();
  // On false the player is already out of the world, and no second attempt is made here.
  return PersistenceService::save_character(world, session);
}

// On the same floor the players there get one teleport move; on a change of floor the old one gets
// a despawn and the new one a spawn. The target is snapped to a tile centre but not tested for
// walkability, so callers must pick a tile that can be stood on. Nothing is saved here.
void PresenceManager::move_player_to_floor(World& world, ClientConnection& connection,
                                           const std::string& new_floor_id, Vector2 new_position) {
  PlayerSession& session = *connection.session;
  auto new_instance = world.get_map_instance(new_floor_id);
  if (!new_instance)
    return; // callers pass registered floors; an unknown one changes nothing
  // The path was worked out from the old position, so it is dropped for a teleport on the same
  // floor as well; kept, it would lead the player along tiles that no longer connect to where it
  // stands.
  session._cached_path.clear();
  session._path_target.reset();
  session._next_step_ready_ms = 0;
  const Vector2 position = MovementSystem::snap_to_tile_center(new_position);

  if (new_floor_id == session.map_id) {
    session.position = position;
    CombatBroadcasts::update_pz_state(world, connection, *new_instance);
    world.broadcast(
        P::ENTITY_MOVED,
        Dictionary{{"entity_id", session.entity_id}, {"position", position}, {"teleport", true}},
        session.map_id);
    return;
  }

  // Must go out while the session still names the old floor. Sent after the change, it would reach
  // the new floor, and the clients on the old one would keep showing the player.
  world.broadcast(P::DESPAWN_ENTITY, Dictionary{{"entity_id", session.entity_id}}, session.map_id);
  std::shared_ptr<ClientConnection> self;
  if (auto old_instance = world.get_map_instance(session.map_id)) {
    // Fetched before the erase: the new floor's list needs a shared pointer, and this method was
    // given only a reference.
    self = old_instance->players.get(connection.peer_id);
    old_instance->players.erase(connection.peer_id);
  }
  // The old floor may have had no entry under this peer id. The search then goes on by peer id
  // among the connections, where a ghost is no longer listed, and last by entity id.
  if (!self)
    self = world.connections.get(connection.peer_id);
  if (!self)
    self = world.get_player_connection(session.entity_id);
  session.map_id = new_floor_id;
  session.position = position;
  // If no lookup found the connection, the session still changes floor but is not added to the new
  // floor's players.
  if (self)
    new_instance->players.set(connection.peer_id, self);
  // Follows the change of floor and position, so the zone is judged at the new place and the spawn
  // message is built last, from the finished state.
  CombatBroadcasts::update_pz_state(world, connection, *new_instance);
  world.broadcast(PlayerSpawns::spawn_message(world, connection), new_floor_id);
}

} // namespace kasdor
