#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/network/client_transport.hpp"

namespace kasdor {

// The one peer a client link keeps to its server: starting an attempt (the earlier one closed
// first, silently), and each frame the link state, the poll and the drain of what was waiting.
// What a message means, and what the player reads of it, is the owner's business.
class ServerLink {
public:
  struct Events {
    // The attempt came up; the link already counts as connected.
    std::function<void()> connected;
    // The peer reports itself disconnected: the owner closes the link.
    std::function<void()> lost;
    // One packet, in arrival order; the owner may wipe the bytes.
    std::function<void(std::string& bytes)> packet;
  };

  // `owner` names the link in the error line of an attempt that cannot start.
  ServerLink(std::string owner, TransportFactory make_transport, Events events);
  ~ServerLink();
  ServerLink(const ServerLink&) = delete;
  ServerLink& operator=(const ServerLink&) = delete;

  // False when the attempt cannot even start (logged as an error); the failed peer stays and
  // reports itself disconnected at the next frame.
  bool open(const std::string& address, int port);
  // Closes the peer (telling the server) and forgets it; raises nothing.
  void close();

  // Link state, poll, then the packets that were waiting when the poll ended. An event that
  // closes the link ends the frame there.
  void update();

  bool connected() const { return _connected; }
  ClientTransport* peer() const { return _peer.get(); }

private:
  std::string _owner;
  TransportFactory _make_transport;
  Events _events;
  std::unique_ptr<ClientTransport> _peer;
  bool _connected = false;
};

} // namespace kasdor
