#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/enet_client.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/network_pump.hpp"

namespace kasdor::testing {

// A real ENet client that speaks envelopes, for tests against running servers. `pump` runs one
// frame of whatever serves the other side (a server's poll, a host frame).
class EnvelopeClient {
public:
  struct Message {
    std::string type;
    Dictionary payload;
  };

  explicit EnvelopeClient(std::function<void()> pump) : _pump(std::move(pump)) {}

  bool connect(std::uint16_t port) {
    if (!_client->connect("127.0.0.1", port))
      return false;
    return pump_until([this] { round(); }, [this] { return _client->is_connected(); });
  }
  void send(std::string_view type, const Dictionary& payload) {
    send_raw(NetworkProtocol::encode(type, payload));
  }
  void send_raw(std::string_view bytes) {
    _client->send(bytes);
    _client->flush();
  }
  // The next message, waiting for it; nothing when none arrives in the budget (wall clock).
  std::optional<Message> next(int budget_ms = REAL_TIME_BUDGET_MS) {
    pump_until([this] { round(); }, [this] { return !_inbox.empty(); }, budget_ms);
    if (_inbox.empty())
      return std::nullopt;
    Message m = std::move(_inbox.front());
    _inbox.pop_front();
    return m;
  }
  // The next message of that type; the ones before it are dropped.
  std::optional<Message> next_of(std::string_view type, int budget_ms = REAL_TIME_BUDGET_MS) {
    for (;;) {
      std::optional<Message> m = next(budget_ms);
      if (!m || m->type == type)
        return m;
    }
  }
  // Sends and waits for the first message back.
  std::optional<Message> request(std::string_view type, const Dictionary& payload) {
    send(type, payload);
    return next();
  }
  // Runs a few frames and answers what arrived meanwhile, without waiting for more.
  std::deque<Message> drain(int rounds = 30) {
    for (int i = 0; i < rounds; ++i)
      round();
    std::deque<Message> out;
    out.swap(_inbox);
    return out;
  }
  void disconnect() {
    _client->disconnect();
    pump_until([this] { round(); }, [this] { return !_client->is_connected(); });
  }
  EnetClient& transport() { return *_client; }

  void round() {
    if (_pump)
      _pump();
    _client->wait(1);
    _client->poll();
    while (std::optional<std::string> bytes = _client->take_packet()) {
      Dictionary env = NetworkProtocol::decode(*bytes);
      if (env.empty())
        continue;
      _inbox.push_back(Message{env.get("type").as_string(), env.get("payload").as_dictionary()});
    }
  }

private:
  std::function<void()> _pump;
  std::unique_ptr<EnetClient> _client = std::make_unique<EnetClient>();
  std::deque<Message> _inbox;
};

} // namespace kasdor::testing
