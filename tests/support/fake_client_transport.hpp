#pragma once

// A scripted transport for the client's links: the test decides when it connects, what waits
// to be read (and where a read fails), and reads back what was sent.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/network/client_transport.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor::testing {

// One connection attempt's wire, kept by the test after the transport is gone.
struct FakeWire {
  using Status = ClientTransport::Status;

  bool start_fails = false;
  Status status = Status::DISCONNECTED;
  // Applied at the next poll (a connected or lost event).
  std::optional<Status> on_next_poll;
  // Waiting packets; an empty optional is a read error.
  std::deque<std::optional<std::string>> inbound;
  std::vector<std::string> sent;
  std::string host;
  int port = 0;
  bool closed = false;
  int polls = 0;
  // What the transport reports as the connection's own id (0: none).
  std::int64_t own_peer_id = 0;

  void push(std::string_view type, const Dictionary& payload) {
    inbound.emplace_back(NetworkProtocol::encode(type, payload));
  }
  void push_raw(std::string bytes) { inbound.emplace_back(std::move(bytes)); }
  void push_read_error() { inbound.emplace_back(std::nullopt); }
  // The sent envelopes, decoded.
  std::vector<Dictionary> sent_envelopes() const {
    std::vector<Dictionary> out;
    for (const std::string& b : sent)
      out.push_back(NetworkProtocol::decode(b));
    return out;
  }
  // The payloads of the sent requests of that type, in the order they left.
  std::vector<Dictionary> sent_payloads(std::string_view type) const {
    std::vector<Dictionary> out;
    for (const Dictionary& e : sent_envelopes())
      if (e.get("type").to_string() == type)
        out.push_back(e.get("payload").as_dictionary());
    return out;
  }
  std::vector<std::string> sent_types() const {
    std::vector<std::string> out;
    for (const Dictionary& e : sent_envelopes())
      out.push_back(e.get("type").to_string());
    return out;
  }
};

class FakeClientTransport : public ClientTransport {
public:
  explicit FakeClientTransport(std::shared_ptr<FakeWire> wire) : _wire(std::move(wire)) {}

  bool connect(std::string_view host, std::uint16_t port) override {
    _wire->host = std::string(host);
    _wire->port = port;
    if (_wire->start_fails) {
      _wire->status = Status::DISCONNECTED;
      return false;
    }
    _wire->status = Status::CONNECTING;
    return true;
  }
  Status status() const override { return _wire->status; }
  void poll() override {
    ++_wire->polls;
    if (_wire->on_next_poll) {
      _wire->status = *_wire->on_next_poll;
      _wire->on_next_poll.reset();
    }
  }
  std::size_t available_packet_count() const override { return _wire->inbound.size(); }
  std::optional<std::string> take_packet() override {
    if (_wire->inbound.empty())
      return std::nullopt;
    std::optional<std::string> p = std::move(_wire->inbound.front());
    _wire->inbound.pop_front();
    return p;
  }
  void send(std::string_view bytes) override {
    if (_wire->status == Status::CONNECTED)
      _wire->sent.emplace_back(bytes);
  }
  void close() override {
    _wire->closed = true;
    _wire->status = Status::DISCONNECTED;
  }
  std::int64_t own_peer_id() const override { return _wire->own_peer_id; }

private:
  std::shared_ptr<FakeWire> _wire;
};

// Hands out one new wire per connection attempt.
struct FakeNetwork {
  std::vector<std::shared_ptr<FakeWire>> wires;
  // Settings for the next attempts.
  bool start_fails = false;

  TransportFactory factory() {
    return [this]() -> std::unique_ptr<ClientTransport> {
      auto wire = std::make_shared<FakeWire>();
      wire->start_fails = start_fails;
      wires.push_back(wire);
      return std::make_unique<FakeClientTransport>(wire);
    };
  }
  FakeWire& last() { return *wires.back(); }
};

} // namespace kasdor::testing
