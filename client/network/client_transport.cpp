#include "client/network/client_transport.hpp"

#include <cstdio>

#include "platform/log.hpp"

namespace kasdor {

void NetworkLogHooks::write_message(std::string_view m) const {
  if (message) {
    message(m);
    return;
  }
  std::string line = "[Network] " + std::string(m) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void NetworkLogHooks::write_dev(std::string_view m) const {
  if (dev)
    dev(m);
  else
    Log::debug("[Network] " + std::string(m));
}

std::string server_address_text(const std::string& address, int port) {
  return address + ":" + std::to_string(port);
}

bool EnetClientTransport::connect(std::string_view host, std::uint16_t port) {
  _started = _enet.connect(host, port);
  return _started;
}

ClientTransport::Status EnetClientTransport::status() const {
  switch (_enet.state()) {
  case EnetClient::State::CONNECTED:
    return Status::CONNECTED;
  case EnetClient::State::CONNECTING:
    return Status::CONNECTING;
  case EnetClient::State::DISCONNECTED:
    break;
  }
  return Status::DISCONNECTED;
}

void EnetClientTransport::send(std::string_view bytes) {
  // Sent right away: a request should not wait for the next frame's poll.
  if (_enet.send(bytes))
    _enet.flush();
}

std::int64_t EnetClientTransport::own_peer_id() const {
  return _enet.is_connected() ? static_cast<std::int64_t>(_enet.connection_id()) : 0;
}

void EnetClientTransport::close() {
  // The disconnect goes out before the host is destroyed, so the server frees the connection
  // now instead of at its time-out.
  _enet.disconnect_now();
  _enet.close();
}

std::unique_ptr<ClientTransport> make_enet_transport() {
  return std::make_unique<EnetClientTransport>();
}

} // namespace kasdor
