#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/enet_server.hpp"
#include "platform/variant.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

// The login server: registration, sign-in, the character list, creation and selection. It keeps
// no state per connection; every request carries its own credentials and gets one reply.
class LoginServer {
public:
  static constexpr std::uint16_t DEFAULT_PORT = NetworkProtocol::PORT_LOGIN;
  static constexpr std::size_t MAX_CLIENTS = 32;

  // Answers the checked claims of an ID token ({ok true, sub, email, ...}) or a refusal
  // ({ok false, reason}), now or later from the main loop.
  using ClaimsCallback = std::function<void(const Dictionary& checked)>;
  using ProviderCheck = std::function<void(const std::string& id_token, ClaimsCallback done)>;

  LoginServer() = default;
  LoginServer(const LoginServer&) = delete;
  LoginServer& operator=(const LoginServer&) = delete;

  // Listens on every interface unless a bind address is given (tests use 127.0.0.1 and port 0).
  bool start(std::uint16_t port = DEFAULT_PORT, const std::string& bind_address = "");
  // Stops at once; replies still pending, provider sign-ins included, are dropped.
  void stop();
  bool is_started() const { return _transport.is_listening(); }
  std::uint16_t port() const { return _transport.port(); }

  // Provider sign-in is off until a check is installed.
  void set_provider_check(ProviderCheck check) { _provider_check = std::move(check); }

  // The per-frame step: poll, then handle the packets that are waiting, in arrival order.
  void poll();

  // Decodes and answers one packet as if it came from peer_id.
  void handle_packet(std::int64_t peer_id, std::string_view bytes);

private:
  void send(std::int64_t peer_id, std::string_view type, const Dictionary& payload);
  void start_provider_sign_in(std::int64_t peer_id, const Dictionary& payload);

  EnetServer _transport;
  ProviderCheck _provider_check;
  // Changes at every stop, so a provider answer that outlived its server is dropped.
  std::shared_ptr<int> _generation = std::make_shared<int>(0);
};

} // namespace kasdor
