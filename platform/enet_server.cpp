/*
 * Accepts ENet connections and maps each to a process-wide id, which callers use instead of ENet's
 * reusable peer slots. Polling translates ENet events: connects and disconnects update the id map
 * and run callbacks, while payloads are copied into one queue shared by all peers. The id is also
 * kept in the ENet peer itself, so an event can be traced back to its map entry. Sending and
 * dropping go the other way, from id through the map to the ENet peer.
 */
#include "platform/enet_server.hpp"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>

#include "platform/enet_runtime.hpp"

namespace kasdor {

namespace {

// The id is stored in the user-data pointer as a plain integer, not as an address. A null pointer
// reads as 0, which matches no connection because ids start at 2.
std::int64_t peer_id_of(const ENetPeer* peer) {
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(peer->data));
}

} // namespace

EnetServer::~EnetServer() { close(); }

int EnetServer::listen(const Options& options) {
  if (_host != nullptr)
    return ERR_ALREADY_LISTENING;
  if (!EnetRuntime::ensure_initialized())
    return ERR_INIT;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = options.port;
  if (!options.bind_address.empty() &&
      enet_address_set_host_ip(&address, options.bind_address.c_str()) != 0) {
    return ERR_BAD_ADDRESS;
  }
  ENetHost* host =
      enet_host_create(&address, std::max<std::size_t>(options.max_clients, 1), 1, 0, 0);
  if (host == nullptr)
    return ERR_CANT_CREATE;
  host->maximumPacketSize = options.max_packet_bytes;
  host->maximumWaitingData = options.max_waiting_bytes;
  // With port 0 the system picks the port, so the real one is read back from the socket. The
  // members are assigned only after this succeeds, so a failed call leaves the server not
  // listening.
  ENetAddress bound{};
  if (enet_socket_get_address(host->socket, &bound) != 0) {
    enet_host_destroy(host);
    return ERR_CANT_CREATE;
  }
  _host = host;
  _port = bound.port;
  // A limit of 0 would keep the loop in poll() from ever running, so it is raised to 1.
  _max_packets_per_poll = std::max<std::size_t>(options.max_packets_per_poll, 1);
  return OK;
}

// The map points into the host's memory, so it must be emptied along with the host.
void EnetServer::close() {
  if (_host == nullptr)
    return;
  enet_host_destroy(_host);
  _host = nullptr;
  _port = 0;
  _peers.clear();
  _packets.clear();
}

void EnetServer::poll() {
  if (_host == nullptr)
    return;
  // Counts queued packets only; connects and disconnects use none of the limit. With a limit of 2
  // and three packets waiting, two are queued and the third stays in ENet.
  std::size_t taken = 0;
  ENetEvent event;
  // A callback may close the server, so the host is checked again on every round.
  while (_host != nullptr && taken < _max_packets_per_poll &&
         enet_host_service(_host, &event, 0) > 0) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      std::int64_t id = EnetRuntime::next_peer_id();
      event.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
      // Registered before the callback runs, so the callback can already send to this id or drop
      // it.
      _peers[id] = event.peer;
      if (_on_connected)
        _on_connected(id);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      std::int64_t id = peer_id_of(event.peer);
      event.peer->data = nullptr;
      if (_peers.erase(id) == 0)
        break; // never reported as connected
      // By the time the callback runs, the id is unknown and its packets are gone, so the callback
      // can't read or answer them.
      drop_packets_of(id);
      if (_on_disconnected)
        _on_disconnected(id);
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      std::int64_t id = peer_id_of(event.peer);
      // A packet whose peer is no longer in the map is freed without being queued or counted.
      if (_peers.count(id) != 0) {
        _packets.push_back(Packet{id, std::string(reinterpret_cast<const char*>(event.packet->data),
                                                  event.packet->dataLength)});
        ++taken;
      }
      enet_packet_destroy(event.packet);
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
    }
  }
}

std::optional<EnetServer::Packet> EnetServer::take_packet() {
  if (_packets.empty())
    return std::nullopt;
  Packet p = std::move(_packets.front());
  _packets.pop_front();
  return p;
}

bool EnetServer::send(std::int64_t peer_id, std::string_view bytes) {
  if (_host == nullptr)
    return false;
  auto it = _peers.find(peer_id);
  if (it == _peers.end())
    return false;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr)
    return false;
  // ENet owns the packet only when the send succeeds.
  if (enet_peer_send(it->second, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetServer::wait(int timeout_ms) {
  if (_host == nullptr || timeout_ms <= 0)
    return;
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  enet_socket_wait(_host->socket, &condition, static_cast<enet_uint32>(timeout_ms));
}

void EnetServer::flush() {
  if (_host != nullptr)
    enet_host_flush(_host);
}

void EnetServer::disconnect_peer(std::int64_t peer_id) {
  auto it = _peers.find(peer_id);
  if (it != _peers.end())
    enet_peer_disconnect_later(it->second, 0);
}

void EnetServer::drop_peer(std::int64_t peer_id) {
  auto it = _peers.find(peer_id);
  if (it == _peers.end())
    return;
  ENetPeer* peer = it->second;
  // The entry goes before the callback runs, so a nested call for the same id returns early and
  // the callback runs once per peer. The ENet pointer was saved above because the entry held it.
  _peers.erase(it);
  drop_packets_of(peer_id);
  peer->data = nullptr;
  // No disconnect event follows this one; the slot is reset now.
  enet_peer_disconnect_now(peer, 0);
  if (_on_disconnected)
    _on_disconnected(peer_id);
}

std::string EnetServer::peer_address(std::int64_t peer_id) const {
  auto it = _peers.find(peer_id);
  if (it == _peers.end())
    return {};
  char text[64] = {};
  if (enet_address_get_host_ip(&it->second->address, text, sizeof text) != 0)
    return {};
  return text;
}

void EnetServer::drop_packets_of(std::int64_t peer_id) {
  // The other packets keep their order: a queue from peers 2, 3, 2, 4 becomes 3, 4 when peer 2 is
  // dropped.
  _packets.erase(std::remove_if(_packets.begin(), _packets.end(),
                                [peer_id](const Packet& p) { return p.peer_id == peer_id; }),
                 _packets.end());
}

} // namespace kasdor
