#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/enet_client.hpp"

namespace kasdor {

// Where a link's lines go: the connection log (what the player reads) and the development log.
// An unset hook falls back to standard output ("[Network] " lines) and to Log::debug.
struct NetworkLogHooks {
  std::function<void(std::string_view)> message;
  std::function<void(std::string_view)> dev;

  void write_message(std::string_view m) const;
  void write_dev(std::string_view m) const;
};

// "address:port", as the links' log lines name a server.
std::string server_address_text(const std::string& address, int port);

// What the client's links need of a connection to one server: connect, the link's state, the
// packets waiting, and sending. The links own one per connection attempt; tests put in a fake.
class ClientTransport {
public:
  enum class Status { CONNECTING, CONNECTED, DISCONNECTED };

  virtual ~ClientTransport() = default;

  // Starts connecting; false when the attempt cannot even start (the transport then reports
  // itself DISCONNECTED).
  virtual bool connect(std::string_view host, std::uint16_t port) = 0;
  virtual Status status() const = 0;
  // Services the connection: status changes and packets arrive here.
  virtual void poll() = 0;
  virtual std::size_t available_packet_count() const = 0;
  // The next waiting packet; nothing on a read error.
  virtual std::optional<std::string> take_packet() = 0;
  // Queues one reliable, ordered packet for the server.
  virtual void send(std::string_view bytes) = 0;
  // Ends the link, telling the server, and drops everything; raises no event.
  virtual void close() = 0;
  // The transport's last error code, for the error line of a failed start.
  virtual int last_error() const { return -1; }
  // The connection's own id while connected; 0 when the transport has none to tell.
  virtual std::int64_t own_peer_id() const { return 0; }
};

// The ENet transport: one reliable ordered channel to peer 1.
class EnetClientTransport : public ClientTransport {
public:
  bool connect(std::string_view host, std::uint16_t port) override;
  Status status() const override;
  void poll() override { _enet.poll(); }
  std::size_t available_packet_count() const override { return _enet.available_packet_count(); }
  std::optional<std::string> take_packet() override { return _enet.take_packet(); }
  void send(std::string_view bytes) override;
  void close() override;
  std::int64_t own_peer_id() const override;
  // Waits up to timeout_ms for traffic (test loops).
  void wait(int timeout_ms) { _enet.wait(timeout_ms); }

private:
  EnetClient _enet;
  bool _started = false;
};

using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;
std::unique_ptr<ClientTransport> make_enet_transport();

} // namespace kasdor
