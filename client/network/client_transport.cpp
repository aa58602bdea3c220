#include "client/network/client_transport.hpp"

namespace kasdor {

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
