/*
 * Keeps one peer from the start of an attempt to the drain of its packets, and tells the owner of
 * changes through the events. An event handler may call close, which resets _peer, so update tests
 * the pointer again after the poll, after the state events and before each packet.
 */
#include "client/network/server_link.hpp"

#include "platform/log.hpp"

namespace kasdor {

ServerLink::ServerLink(std::string owner, TransportFactory make_transport, Events events)
    : _owner(std::move(owner)), _make_transport(std::move(make_transport)),
      _events(std::move(events)) {}

ServerLink::~ServerLink() {
  if (_peer)
    _peer->close();
}

bool ServerLink::open(const std::string& address, int port) {
  close();
  _peer = _make_transport();
  // The range test comes before the cast: port 70000 would otherwise wrap to 4464.
  bool started = _peer && port >= 0 && port <= 0xFFFF &&
                 _peer->connect(address, static_cast<std::uint16_t>(port));
  if (!started) {
    int code = _peer ? _peer->last_error() : -1;
    Log::error(_owner + ": failed to start connecting to " + server_address_text(address, port) +
               " (error " + std::to_string(code) + ")");
    return false;
  }
  return true;
}

void ServerLink::close() {
  if (_peer) {
    _peer->close();
    _peer.reset();
  }
  _connected = false;
}

void ServerLink::update() {
  if (!_peer)
    return;
  if (_peer->status() == ClientTransport::Status::DISCONNECTED) {
    _events.lost();
    return;
  }
  _peer->poll();
  if (!_peer)
    return;
  ClientTransport::Status status = _peer->status();
  if (status == ClientTransport::Status::CONNECTED && !_connected) {
    _connected = true;
    _events.connected();
  } else if (status == ClientTransport::Status::DISCONNECTED) {
    _events.lost();
  }
  if (!_peer)
    return;
  // Counted once before the loop, so packets that arrive while the handlers run cannot prolong
  // this frame.
  std::size_t waiting = _peer->available_packet_count();
  for (std::size_t i = 0; i < waiting && _peer; ++i) {
    std::optional<std::string> bytes = _peer->take_packet();
    if (!bytes)
      break; // a read error: the rest waits for the next frame
    _events.packet(*bytes);
  }
}

} // namespace kasdor
