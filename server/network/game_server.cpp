/*
 * Moves packets from the transport into the world and sends the answers back, one frame per
 * poll(). A peer is first admitted, then signs in with a hand-off token, and only then do its
 * other requests reach the handlers of the request table. _admission is the shared record of who
 * is present: packets are handled, and bytes sent, only for peers it holds. start() has to come
 * first, because poll() does nothing without a world and a listening transport. Direct replies are
 * handed to the transport at once, while messages queued in the world are drained after the
 * frame's last packet.
 */
#include "server/network/game_server.hpp"

#include <exception>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/network/game_request_table.hpp"
#include "server/services/token_service.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/simulation/simulation.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Requests are small; a peer may not make the server hold more than this.
constexpr std::size_t MAX_REQUEST_BYTES = 256 * 1024;
constexpr std::size_t MAX_WAITING_BYTES = 1024 * 1024;

} // namespace

GameServer::GameServer(PeerAdmissionSettings admission) : _admission(MAX_CLIENTS, admission) {}

// The world and the simulation are borrowed and must outlive their use here. Both pointers stay
// set even when listening fails and false is returned.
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
  // The callbacks hold a raw this. That works because the transport is a member and the server can
  // be neither copied nor moved.
  _transport.set_peer_connected_callback(
      [this](std::int64_t id) { handle_peer_connected(static_cast<int>(id)); });
  _transport.set_peer_disconnected_callback(
      [this](std::int64_t id) { handle_peer_disconnected(static_cast<int>(id)); });
  return true;
}

// Does not itself take characters out through PresenceManager; save_and_remove_everyone() does
// that first and then ends here. The world is null when start() was never called.
void GameServer::stop() {
  _transport.close();
  _admission.clear();
  if (_world != nullptr)
    _world->connections.clear();
}

void GameServer::poll() {
  if (!_transport.is_listening() || _world == nullptr)
    return;
  _transport.poll();
  // One time stamp serves the whole frame, so the expiry check and the request budget agree on
  // what "now" is.
  const std::int64_t now_ms = Clock::now_ms();
  for (std::int64_t id : _admission.take_expired(now_ms))
    drop(static_cast<int>(id));
  // The count is fixed before the loop, which bounds the frame's work: with 5 packets waiting, at
  // most 5 are taken, whatever else comes in meanwhile.
  const std::size_t waiting = _transport.available_packet_count();
  _budget.begin_frame();
  for (std::size_t i = 0; i < waiting; ++i) {
    std::optional<EnetServer::Packet> packet = _transport.take_packet();
    if (!packet)
      break; // the rest wait for the next frame
    // The packet has already left the transport's queue, so one over the budget is lost, not
    // postponed, and its sender gets no reply.
    if (!_budget.admit(static_cast<int>(packet->peer_id), now_ms))
      continue;
    handle_packet(static_cast<int>(packet->peer_id), packet->bytes);
  }
  {
    // Draining comes after the packet loop so that what this frame's handlers queued still leaves
    // in the same frame; the flush below then covers direct replies and queued messages alike.
    ProfileScope scope("Broadcast");
    WorldSyncService::drain_outbound(
        *_world, [this](int peer_id, const std::string& bytes) { send_bytes(peer_id, bytes); });
  }
  _transport.flush();
}

void GameServer::handle_peer_connected(int peer_id) {
  if (!_admission.admit(peer_id, _transport.peer_address(peer_id), Clock::now_ms()))
    drop(peer_id);
}

void GameServer::drop(int peer_id) {
  // A peer the transport does not know (a test's) leaves the same way.
  if (_transport.is_peer_connected(peer_id))
    _transport.drop_peer(peer_id);
  else
    handle_peer_disconnected(peer_id);
}

// Admission forgets the peer before it leaves the world, so send_bytes() discards whatever is
// addressed to it from then on. client_disconnected also fires for a peer that never signed in.
void GameServer::handle_peer_disconnected(int peer_id) {
  _budget.forget(peer_id);
  _admission.forget(peer_id);
  if (_world == nullptr)
    return;
  // The local shared_ptr keeps the connection alive through leave_world(), even if that takes it
  // out of the world's connections.
  if (std::shared_ptr<ClientConnection> connection = _world->connections.get(peer_id)) {
    PresenceManager::leave_world(*_world, *connection, scheduler(),
                                 PresenceManager::Departure::DROP);
  }
  if (client_disconnected)
    client_disconnected(peer_id);
}

// Everyone must leave before stop(), which empties the connections this loop needs. Entries
// without a session count as neither saved nor failed: of three connections, one without a session
// and one whose save fails, the result is saved 1, failed 1.
GameServer::SavedAtStop GameServer::save_and_remove_everyone() {
  SavedAtStop count;
  if (_world == nullptr)
    return count;
  for (const std::shared_ptr<ClientConnection>& connection : _world->all_player_connections()) {
    if (!connection || !connection->session)
      continue;
    if (PresenceManager::leave_world(*_world, *connection, scheduler(),
                                     PresenceManager::Departure::SHUTDOWN) ==
        PresenceManager::Departed::SAVED) {
      ++count.saved;
    } else {
      ++count.failed;
    }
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
  if (!_admission.holds(peer_id))
    return;
  const std::string type = envelope.get("type").as_string();
  const Dictionary& payload = envelope.get("payload").as_dictionary();
  // Whatever a handler throws ends here, so one bad request cannot stop the frame for other peers.
  // The details go to the log and the peer sees only "internal_error"; changes made before the
  // throw are not undone here.
  try {
    // The one request accepted without a connection. It is tested first, so a peer already signed
    // in also gets to sign_in(), which refuses it.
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

// The connection must have a session, which is dereferenced without a check. Ping and snapshot
// come before the table lookup because they have no route there.
void GameServer::dispatch(ClientConnection& connection, const std::string& type,
                          const Dictionary& payload) {
  PlayerSession& session = *connection.session;
  if (type == P::PING_REQUEST) {
    send(connection.peer_id, P::PING_RESULT, payload);
    return;
  }
  if (type == P::SNAPSHOT_REQUEST) {
    const std::int64_t now = Clock::now_ms();
    // A snapshot served at 10000 ms makes a request at 11500 go unanswered (1500 < 2000), and one
    // at 12000 is served. Ignored requests do not move the stored time, so asking often does not
    // prolong the wait. Snapshots sent after an "ok" result do not pass through this limit.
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
  Dictionary result = route->handler(*_world, connection, payload, scheduler());
  std::string_view reply_type = route->reply_type;
  // Only the type name changes; the same result is sent either way. Routes without an error type
  // keep reply_type even for a refusal.
  if (!route->error_reply_type.empty() && !readers::read_bool(result, "success")) {
    reply_type = route->error_reply_type;
  }
  send(connection.peer_id, reply_type, result);
  // Sent after the reply, so the client learns the outcome before it receives the state that
  // follows from it.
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
  // The token is spent from here on, which is why the checks that need no token stand above. A
  // client refused further down needs a new token to try again.
  Dictionary handoff = TokenService::validate_and_consume(readers::read_string(payload, "token"));
  if (!readers::read_bool(handoff, "ok")) {
    send(peer_id, P::AUTH_RESULT, handoff);
    return;
  }
  // The character and account come from the token's hand-off, never from the client's payload.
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

  PresenceManager::Arrival arrival = PresenceManager::enter_world(world, peer_id, name, account);
  // A missing connection is how enter_world() reports a refusal. The peer then has no player's
  // place yet, since _admission.sign_in() runs only after a successful arrival.
  if (!arrival.connection) {
    send(peer_id, P::AUTH_RESULT, arrival.refusal);
    return;
  }
  _admission.sign_in(peer_id);
  if (client_connected)
    client_connected(peer_id);
  for (const SharedMessage& reply : arrival.replies)
    send_bytes(peer_id, reply->bytes());
}

Scheduler* GameServer::scheduler() const {
  return _simulation != nullptr ? &_simulation->scheduler() : nullptr;
}

void GameServer::send(int peer_id, std::string_view type, const Dictionary& payload) {
  send_bytes(peer_id, NetworkProtocol::encode(type, payload));
}

void GameServer::send_bytes(int peer_id, const std::string& bytes) {
  // A peer that never connected or has gone (a ghost's) gets nothing, without a trace.
  if (!_admission.holds(peer_id))
    return;
  _transport.send(peer_id, bytes);
}

} // namespace kasdor
