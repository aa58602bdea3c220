#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct _ENetHost;
struct _ENetPeer;

namespace kasdor {

// The connecting side of the transport: one connection to one server (peer 1), one reliable
// ordered channel. Used by the client's links to both servers and by tests.
class EnetClient {
public:
  enum class State { DISCONNECTED, CONNECTING, CONNECTED };

  struct Options {
    // Limits for what the server may make us hold; a world snapshot stays well below them.
    std::size_t max_packet_bytes = 8 * 1024 * 1024;
    std::size_t max_waiting_bytes = 16 * 1024 * 1024;
    // The IPv4 address to send from; empty: the system's choice. Tests use another loopback
    // address (127.0.0.2) to be a second machine.
    std::string local_address;
  };

  EnetClient() = default;
  ~EnetClient();
  EnetClient(const EnetClient&) = delete;
  EnetClient& operator=(const EnetClient&) = delete;

  // Starts connecting to an IPv4 address or host name; false when it cannot even start.
  // The outcome arrives in a later poll(): state CONNECTED, or DISCONNECTED on failure.
  bool connect(std::string_view host, std::uint16_t port, const Options& options);
  bool connect(std::string_view host, std::uint16_t port) { return connect(host, port, Options{}); }
  // Services the connection: state changes and received packets.
  void poll();
  State state() const { return _state; }
  // This connection's own id, which the server's side of it knows too; 0 without an attempt.
  std::uint32_t connection_id() const;
  bool is_connected() const { return _state == State::CONNECTED; }

  std::size_t available_packet_count() const { return _packets.size(); }
  std::optional<std::string> take_packet();

  // Queues one reliable packet for the server; false unless connected.
  bool send(std::string_view bytes);
  void flush();
  // Waits up to timeout_ms for incoming datagrams (an I/O wait, for loops and tests).
  void wait(int timeout_ms);
  // Polite disconnect: queued packets go out first; state turns DISCONNECTED in a later poll().
  void disconnect();
  // Tells the server at once, dropping what is still queued; for a close() that follows
  // (a polite disconnect waits for unacknowledged packets and would never leave).
  void disconnect_now();
  // Drops the connection at once; the server notices only by its time-out.
  void close();

private:
  _ENetHost* _host = nullptr;
  _ENetPeer* _peer = nullptr;
  State _state = State::DISCONNECTED;
  std::deque<std::string> _packets;
};

} // namespace kasdor
