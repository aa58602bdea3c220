#include "server/network/game_server.hpp"

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/chat_manager.hpp"
#include "server/managers/friend_manager.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/party_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/network/game_request_table.hpp"
#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/simulation/simulation.hpp"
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

// Requests are small; a peer may not make the server hold more than this.
constexpr std::size_t MAX_REQUEST_BYTES = 256 * 1024;
constexpr std::size_t MAX_WAITING_BYTES = 1024 * 1024;

constexpr double MAX_STORED_COORDINATE = TileGridConfig::MAX_WORLD_COORDINATE;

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

} // namespace

GameServer::GameServer(PeerAdmissionSettings admission) : _admission(MAX_CLIENTS, admission) {}

bool GameServer::start(World& world, std::uint16_t port, Simulation* simulation,
                       const std::string& bind_address) {
  _world = &world;
  _simulation = simulation;
  EnetServer::Options options;
  options.port = port;
  options.bind_address = bind_address;
  // Room for every player and, beside it, for connections that have not signed in yet.
  options.max_clients = _admission.transport_slots();
  options.max_packet_bytes = MAX_REQUEST_BYTES;
  options.max_waiting_bytes = MAX_WAITING_BYTES;
  int error = _transport.listen(options);
  if (error != EnetServer::OK) {
    Log::error("GameServer: failed to listen on port " + std::to_string(port) + " (error " +
               std::to_string(error) + ")");
    return false;
  }
  _transport.set_peer_connected_callback(
      [this](std::int64_t id) { handle_peer_connected(static_cast<int>(id)); });
  _transport.set_peer_disconnected_callback(
      [this](std::int64_t id) { handle_peer_disconnected(static_cast<int>(id)); });
  return true;
}

void GameServer::stop() {
  _transport.close();
  _connected_peer_ids.clear();
  _admission = PeerAdmission(MAX_CLIENTS, _admission.settings());
  if (_world != nullptr)
    _world->connections.clear();
}

void GameServer::poll() {
  if (!_transport.is_listening() || _world == nullptr)
    return;
  _transport.poll();
  const std::int64_t now_ms = Clock::now_ms();
  for (std::int64_t id : _admission.take_expired(now_ms))
    drop(static_cast<int>(id));
  const std::size_t waiting = _transport.available_packet_count();
  _budget.begin_frame();
  for (std::size_t i = 0; i < waiting; ++i) {
    std::optional<EnetServer::Packet> packet = _transport.take_packet();
    if (!packet)
      break; // the rest wait for the next frame
    if (!_budget.admit(static_cast<int>(packet->peer_id), now_ms))
      continue;
    handle_packet(static_cast<int>(packet->peer_id), packet->bytes);
  }
  {
    ProfileScope scope("Broadcast");
    WorldSyncService::drain_outbound(
        *_world, [this](int peer_id, const std::string& bytes) { send_bytes(peer_id, bytes); });
  }
  _transport.flush();
}

void GameServer::handle_peer_connected(int peer_id) {
  if (!_admission.admit(peer_id, _transport.peer_address(peer_id), Clock::now_ms())) {
    drop(peer_id);
    return;
  }
  _connected_peer_ids.insert(peer_id);
}

void GameServer::drop(int peer_id) {
  // A peer the transport does not know (a test's) leaves the same way.
  if (_transport.is_peer_connected(peer_id))
    _transport.drop_peer(peer_id);
  else
    handle_peer_disconnected(peer_id);
}

void GameServer::handle_peer_disconnected(int peer_id) {
  _connected_peer_ids.erase(peer_id);
  _budget.forget(peer_id);
  _admission.forget(peer_id);
  if (_world == nullptr)
    return;
  if (std::shared_ptr<ClientConnection> connection = _world->connections.get(peer_id)) {
    ClientConnection& c = *connection;
    const std::int64_t entity_id = c.session->entity_id;
    // The escrow goes back first, so that what is saved below holds it.
    TradeManager::cancel_trade_for_entity(*_world, entity_id, "disconnect");
    PartyManager::leave_party_for_entity(*_world, entity_id, "disconnect");
    Scheduler* scheduler = _simulation != nullptr ? &_simulation->scheduler() : nullptr;
    LogoutManager::cancel_on_disconnect(c, scheduler);
    if (PlayerStateSystem::can_logout(*c.session->entity, *c.session, Clock::now_ms())) {
      LogoutManager::depart(*_world, c, scheduler,
                            c.session->logout_granted ? "logged out" : "connection lost");
    } else {
      c.session->is_ghost = true;
      Log::info("GameServer: '" + c.session->display_name +
                "' lost its connection in a fight with players and stays in the world as a "
                "ghost until the fight's block ends.");
    }
  }
  _world->connections.erase(peer_id);
  // Cooldowns are kept per connection, and a connection's id never comes back.
  SpellSystem::instance().clear_cooldowns(peer_id);
  if (client_disconnected)
    client_disconnected(peer_id);
}

GameServer::SavedAtStop GameServer::save_and_remove_everyone() {
  SavedAtStop count;
  if (_world == nullptr)
    return count;
  for (const std::shared_ptr<ClientConnection>& connection : _world->all_player_connections()) {
    if (!connection || !connection->session)
      continue;
    if (!connection->session->is_ghost) {
      TradeManager::cancel_trade_for_entity(*_world, connection->session->entity_id, "disconnect");
    }
    // Stored dead, the next sign-in would heal it where it fell.
    RespawnManager::respawn_on_leaving(
        *_world, *connection, _simulation != nullptr ? &_simulation->scheduler() : nullptr);
    if (WorldSyncService::finalize_player_disconnect(*_world, *connection))
      ++count.saved;
    else
      ++count.failed;
  }
  stop();
  return count;
}

void GameServer::handle_packet(int peer_id, std::string_view bytes) {
  if (_world == nullptr)
    return;
  Dictionary envelope = NetworkProtocol::decode(bytes);
  if (envelope.empty())
    return;
  // A packet that outlived its peer's disconnect must not sign anybody in.
  if (_connected_peer_ids.count(peer_id) == 0)
    return;
  const std::string type = envelope.get("type").as_string();
  const Dictionary& payload = envelope.get("payload").as_dictionary();
  try {
    if (type == P::AUTH_REQUEST) {
      sign_in(peer_id, payload);
      return;
    }
    std::shared_ptr<ClientConnection> connection = _world->connections.get(peer_id);
    if (!connection) {
      send(peer_id, P::ERROR_RESULT, RequestResult::refuse("not_authenticated"));
      return;
    }
    dispatch(*connection, type, payload);
  } catch (const std::exception& e) {
    Log::error("GameServer: request '" + type + "' from peer " + std::to_string(peer_id) +
               " failed: " + e.what());
    send(peer_id, P::ERROR_RESULT, RequestResult::refuse("internal_error"));
  } catch (...) {
    Log::error("GameServer: request '" + type + "' from peer " + std::to_string(peer_id) +
               " failed");
    send(peer_id, P::ERROR_RESULT, RequestResult::refuse("internal_error"));
  }
}

void GameServer::dispatch(ClientConnection& connection, const std::string& type,
                          const Dictionary& payload) {
  PlayerSession& session = *connection.session;
  if (type == P::PING_REQUEST) {
    send(connection.peer_id, P::PING_RESULT, payload);
    return;
  }
  if (type == P::SNAPSHOT_REQUEST) {
    const std::int64_t now = Clock::now_ms();
    if (now - session.last_snapshot_request_ms < SNAPSHOT_THROTTLE_MS)
      return;
    session.last_snapshot_request_ms = now;
    send(connection.peer_id, P::WORLD_SNAPSHOT,
         WorldSyncService::build_snapshot(*_world, connection));
    return;
  }
  if (_simulation == nullptr && GameRequestTable::needs_scheduler(type)) {
    send(connection.peer_id, P::ERROR_RESULT, RequestResult::refuse("simulation_not_wired"));
    return;
  }
  const GameRequestRoute* route = GameRequestTable::find(type);
  if (route == nullptr) {
    send(connection.peer_id, P::ERROR_RESULT, RequestResult::refuse("unknown_request_type"));
    return;
  }
  Scheduler* scheduler = _simulation != nullptr ? &_simulation->scheduler() : nullptr;
  Dictionary result = route->handler(*_world, connection, payload, scheduler);
  std::string_view reply_type = route->reply_type;
  if (!route->error_reply_type.empty() && !readers::read_bool(result, "success")) {
    reply_type = route->error_reply_type;
  }
  send(connection.peer_id, reply_type, result);
  if (route->snapshot_on_ok && readers::read_bool(result, "ok")) {
    send(connection.peer_id, P::WORLD_SNAPSHOT,
         WorldSyncService::build_snapshot(*_world, connection));
  }
}

void GameServer::sign_in(int peer_id, const Dictionary& payload) {
  World& world = *_world;
  // One peer holds at most one character: a second sign-in spends no token and changes nothing.
  if (world.connections.contains(peer_id)) {
    send(peer_id, P::AUTH_RESULT, RequestResult::refuse("already_authenticated"));
    return;
  }
  // All 32 places taken: the token is kept, so the client may try again while it waits.
  if (!_admission.has_room_to_sign_in()) {
    send(peer_id, P::AUTH_RESULT, RequestResult::refuse("server_full"));
    return;
  }
  Dictionary handoff = TokenService::validate_and_consume(readers::read_string(payload, "token"));
  if (!readers::read_bool(handoff, "ok")) {
    send(peer_id, P::AUTH_RESULT, handoff);
    return;
  }
  const std::string name = readers::read_string(handoff, "character_name");
  const std::string account = readers::read_string(handoff, "username");

  if (world.find_ghost_connection(name)) {
    send(peer_id, P::AUTH_RESULT, RequestResult::refuse("character_in_ghost_combat"));
    return;
  }
  if (std::shared_ptr<ClientConnection> other = world.find_account_connection(account)) {
    send(peer_id, P::AUTH_RESULT,
         RequestResult::refuse("character_already_logged_in",
                               {{"character_name", other->session->display_name}}));
    return;
  }

  auto session = std::make_shared<PlayerSession>(peer_id, name);
  session->account_username = account;
  const std::int64_t now_unix = Clock::unix_seconds_int();

  Loaded<std::shared_ptr<AccountEntity>> account_record = AccountService::load_account(account);
  if (account_record.found()) {
    session->supporter_expires_at = account_record.value->supporter_expires_at;
    session->supporter_broadcast_active =
        SupporterSystem::is_supporter(session->supporter_expires_at, now_unix);
  }

  // A record that exists but cannot be read is never replaced: saving the fresh character (or
  // an empty depot) at the next change would destroy it.
  Loaded<std::shared_ptr<PlayerEntity>> character = PersistenceService::load_player(name);
  Loaded<Dictionary> depot = PersistenceService::load_player_depot(name);
  Loaded<Array> friends = PersistenceService::load_player_friends(name);
  if (character.unreadable() || depot.unreadable() || friends.unreadable()) {
    const std::string_view table = character.unreadable() ? PersistenceService::PLAYERS_TABLE
                                   : depot.unreadable()   ? PersistenceService::DEPOT_TABLE
                                                          : PersistenceService::FRIENDS_TABLE;
    Log::error("GameServer: " + DatabaseService::unreadable_record(table, name) +
               " -- sign-in refused.");
    send(peer_id, P::AUTH_RESULT, RequestResult::refuse("character_load_failed"));
    return;
  }
  if (character.found())
    session->entity = character.value;

  // Where the character stands; an invalid record is repaired below and saved.
  Loaded<Dictionary> location = PersistenceService::load_player_location(name);
  std::string floor_id(World::DEFAULT_FLOOR_ID);
  Vector2 position{};
  std::string cause;
  if (location.unreadable()) {
    cause = DatabaseService::unreadable_record(PersistenceService::LOCATIONS_TABLE, name);
  } else {
    floor_id = readers::read_string(location.value, "map_id", World::DEFAULT_FLOOR_ID);
    std::optional<Vector2> stored = readers::opt_finite_vector2(location.value, "position");
    if (!location.value.has("position"))
      stored = Vector2{};
    if (!stored || std::fabs(stored->x) > MAX_STORED_COORDINATE ||
        std::fabs(stored->y) > MAX_STORED_COORDINATE) {
      cause = "invalid position " + to_debug_string(location.value.get("position"));
    } else {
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
    floor_id = World::DEFAULT_FLOOR_ID;
    position = MovementSystem::tile_to_world_center({0, 0});
    PersistenceService::save_player_location(name, floor_id, position);
  }
  std::shared_ptr<MapInstance> instance = world.get_map_instance(floor_id);
  if (!instance) {
    Log::error("GameServer: floor '" + floor_id + "' does not exist in this world -- sign-in of '" +
               name + "' refused.");
    send(peer_id, P::AUTH_RESULT, RequestResult::refuse("floor_unavailable"));
    return;
  }
  session->map_id = floor_id;
  session->position = position;

  session->depot_items = readers::read_array(depot.value, "items");
  session->depot_next_uid = readers::read_int(depot.value, "next_uid", 1);
  session->depot_order_known = false;
  for (const Variant& f : friends.value) {
    if (f.is_string())
      session->friends.push_back(f.as_string());
  }

  PlayerEntity& entity = *session->entity;
  if (entity.hp <= 0) {
    entity.hp = entity.max_hp;
    entity.mana = entity.max_mana;
  }
  session->hunt_helper_broadcast_active = HuntHelperSystem::is_active(entity.hunt_helper, now_unix);
  entity.combat_state = entity.pvp_kill_count >= PlayerStateSystem::BLACK_SKULL_KILL_THRESHOLD
                            ? PlayerStateSystem::PK_BLACK
                        : entity.pvp_kill_count >= PlayerStateSystem::RED_SKULL_KILL_THRESHOLD
                            ? PlayerStateSystem::PK_RED
                            : PlayerStateSystem::NORMAL;

  auto connection = std::make_shared<ClientConnection>();
  connection->peer_id = peer_id;
  connection->session = session;
  session->entity_id = world.entity_registry.register_entity(EntityType::PLAYER, connection);
  _admission.sign_in(peer_id);
  world.connections.set(peer_id, connection);
  instance->players.set(peer_id, connection);

  WorldSyncService::update_pz_state(world, *connection, *instance);
  PlayerStateSystem::trigger_login_protect(*session, Clock::now_ms());
  if (client_connected)
    client_connected(peer_id);

  Log::info("GameServer: '" + name + "' (account '" + account + "') entered the world on floor '" +
            floor_id + "'.");
  send(peer_id, P::AUTH_RESULT, RequestResult::ok());
  send(peer_id, P::SPAWN_PLAYER, WorldSyncService::player_to_spawn_payload(world, *connection));
  send(peer_id, P::WORLD_SNAPSHOT, WorldSyncService::build_snapshot(world, *connection));

  world.broadcast(WorldSyncService::puppet_spawn_message(world, *connection), floor_id);
  ChatManager::send_history(world, peer_id);
  ChatManager::broadcast_system_message(world, name + " joined.");
  FriendManager::notify_status_change(world, name, true);
  WorldSyncService::push_hunt_helper_state(world, *connection);
}

void GameServer::send(int peer_id, std::string_view type, const Dictionary& payload) {
  send_bytes(peer_id, NetworkProtocol::encode(type, payload));
}

void GameServer::send_bytes(int peer_id, const std::string& bytes) {
  // A peer that never connected or has gone (a ghost's) gets nothing, without a trace.
  if (_connected_peer_ids.count(peer_id) == 0)
    return;
  _transport.send(peer_id, bytes);
}

} // namespace kasdor
