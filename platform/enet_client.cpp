/*
 * Runs one outgoing ENet connection as a small state machine. Connecting builds a host with a
 * single peer slot and only marks the attempt as started; polling then turns ENet events into
 * state changes and copies payloads into a queue that the caller empties in arrival order. Waiting
 * only sleeps on the socket, so a poll has to follow it before anything new is seen.
 */
#include "platform/enet_client.hpp"

#include <enet/enet.h>

#include "platform/enet_runtime.hpp"

namespace kasdor {

EnetClient::~EnetClient() { close(); }

bool EnetClient::connect(std::string_view host, std::uint16_t port, const Options& options) {
  // Destroys an earlier host and its unread packets first, so they are gone even when this attempt
  // then fails.
  close();
  if (!EnetRuntime::ensure_initialized())
    return false;
  ENetAddress address{};
  std::string host_text(host);
  if (enet_address_set_host(&address, host_text.c_str()) != 0)
    return false;
  address.port = port;
  ENetAddress local{};
  if (!options.local_address.empty() &&
      enet_address_set_host_ip(&local, options.local_address.c_str()) != 0) {
    return false;
  }
  _host = enet_host_create(options.local_address.empty() ? nullptr : &local, 1, 1, 0, 0);
  if (_host == nullptr)
    return false;
  _host->maximumPacketSize = options.max_packet_bytes;
  _host->maximumWaitingData = options.max_waiting_bytes;
  _peer = enet_host_connect(_host, &address, 1, 0);
  if (_peer == nullptr) {
    close();
    return false;
  }
  _state = State::CONNECTING;
  return true;
}

void EnetClient::poll() {
  if (_host == nullptr)
    return;
  ENetEvent event;
  while (_host != nullptr && enet_host_service(_host, &event, 0) > 0) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      _state = State::CONNECTED;
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      // ENet has already reset the peer; what it had delivered stays readable.
      _peer = nullptr;
      _state = State::DISCONNECTED;
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      // The bytes are copied because the ENet packet is destroyed right after; passing the length
      // keeps zero bytes inside a payload intact.
      _packets.emplace_back(reinterpret_cast<const char*>(event.packet->data),
                            event.packet->dataLength);
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
    }
  }
}

std::uint32_t EnetClient::connection_id() const { return _peer ? _peer->connectID : 0; }

std::optional<std::string> EnetClient::take_packet() {
  if (_packets.empty())
    return std::nullopt;
  std::string p = std::move(_packets.front());
  _packets.pop_front();
  return p;
}

bool EnetClient::send(std::string_view bytes) {
  if (_state != State::CONNECTED || _peer == nullptr)
    return false;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr)
    return false;
  // ENet takes over the packet only when the send succeeds, so a refused one must be freed here or
  // it would leak.
  if (enet_peer_send(_peer, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetClient::wait(int timeout_ms) {
  if (_host == nullptr || timeout_ms <= 0)
    return;
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  enet_socket_wait(_host->socket, &condition, static_cast<enet_uint32>(timeout_ms));
}

void EnetClient::flush() {
  if (_host != nullptr)
    enet_host_flush(_host);
}

void EnetClient::disconnect() {
  if (_host == nullptr || _peer == nullptr)
    return;
  enet_peer_disconnect_later(_peer, 0);
  enet_host_flush(_host);
}

void EnetClient::disconnect_now() {
  if (_host == nullptr || _peer == nullptr)
    return;
  enet_peer_disconnect(_peer, 0);
  enet_host_flush(_host);
}

// Returns the object to its initial state; without a host there is nothing to destroy. The peer is
// part of the host's memory, so its pointer must be cleared together with the host's.
void EnetClient::close() {
  if (_host != nullptr)
    enet_host_destroy(_host);
  _host = nullptr;
  _peer = nullptr;
  _state = State::DISCONNECTED;
  _packets.clear();
}

} // namespace kasdor
