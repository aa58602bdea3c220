#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/enet_server.hpp"
#include "platform/variant.hpp"
#include "server/network/peer_admission.hpp"
#include "server/network/request_budget.hpp"
#include "server/services/world_sync_service.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

class World;
class Simulation;
class Scheduler;
struct ClientConnection;

// The game server's network front: it checks the hand-off token and refuses what the front
// refuses, dispatches requests under their fixed reply types and drains the world's queues at
// the end of the frame. Arrivals and departures are PresenceManager's.
class GameServer {
public:
  static constexpr std::uint16_t DEFAULT_PORT = NetworkProtocol::PORT_GAME;
  static constexpr std::size_t MAX_CLIENTS = 32;
  static constexpr double INTEREST_RADIUS = WorldSyncService::INTEREST_RADIUS;
  static constexpr std::int64_t SNAPSHOT_THROTTLE_MS = 2000;

  using PeerEvent = std::function<void(int peer_id)>;

  explicit GameServer(PeerAdmissionSettings admission = PeerAdmissionSettings::from_environment());
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Keeps the references and listens on every interface unless a bind address is given.
  bool start(World& world, std::uint16_t port = DEFAULT_PORT, Simulation* simulation = nullptr,
             const std::string& bind_address = "");
  // Closes the transport and empties the world's connections.
  void stop();
  bool is_listening() const { return _transport.is_listening(); }
  std::uint16_t port() const { return _transport.port(); }

  // The per-frame step: poll (peer events first), handle the waiting packets, drain the queues.
  void poll();

  // Emitted after a successful sign-in and after every transport disconnect.
  PeerEvent client_connected;
  PeerEvent client_disconnected;

  // Every character still in the world (live or ghost) is saved with its location and leaves
  // it, as at a disconnect that may leave at once; the transport is closed. For shutdown.
  struct SavedAtStop {
    int saved = 0;
    int failed = 0;
  };
  SavedAtStop save_and_remove_everyone();

  // Requests dropped so far because a connection went over its budget for a frame.
  std::uint64_t dropped_requests() const { return _budget.dropped_total(); }
  // Who holds the transport's slots: signed-in players and pending connections.
  const PeerAdmission& admission() const { return _admission; }

  // The same steps as for a packet from a connected peer (used by poll and by tests).
  void handle_packet(int peer_id, std::string_view bytes);
  void handle_peer_connected(int peer_id);
  void handle_peer_disconnected(int peer_id);

private:
  // Drops a connection the server does not want (over its pending share, or past its grace).
  void drop(int peer_id);
  void sign_in(int peer_id, const Dictionary& payload);
  void dispatch(ClientConnection& connection, const std::string& type, const Dictionary& payload);
  void send(int peer_id, std::string_view type, const Dictionary& payload);
  // The simulation's, for the handlers and departures that schedule; null without one.
  Scheduler* scheduler() const;
  void send_bytes(int peer_id, const std::string& bytes);

  World* _world = nullptr;
  Simulation* _simulation = nullptr;
  EnetServer _transport;
  RequestBudget _budget;
  PeerAdmission _admission;
};

} // namespace kasdor
