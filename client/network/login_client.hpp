#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/network/client_transport.hpp"
#include "client/network/server_link.hpp"
#include "engine/node.hpp"
#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

// The client's link to the login server: one peer, the five login requests (each with the
// client's version), and one signal per reply. Keeps no account state; the launcher holds the
// credentials. Passwords and tokens are never written to a log.
class LoginClient : public Node {
public:
  static constexpr std::int64_t SERVER_PEER_ID = 1;

  using LogHooks = NetworkLogHooks;

  // Without hooks the lines go to the session's logs (or to standard output when there is no
  // session).
  explicit LoginClient(TransportFactory make_transport = make_enet_transport, LogHooks log = {});
  ~LoginClient() override;

  bool connect_to_server(const std::string& address, int port);
  void disconnect_from_server();
  bool is_connected_to_server() const { return _link.connected(); }
  bool has_peer() const { return _link.peer() != nullptr; }

  void send_register_request(const std::string& username, const std::string& password);
  void send_login_request(const std::string& username, const std::string& password,
                          const std::string& session_token = {});
  void send_google_login_request(const std::string& id_token);
  void send_create_character_request(const std::string& username, const std::string& password,
                                     const std::string& character_name, std::int64_t vocation = 0,
                                     const std::string& session_token = {});
  void send_select_character_request(const std::string& username, const std::string& password,
                                     const std::string& character_name,
                                     const std::string& session_token = {});

  // One frame: link state, poll, then the replies that were waiting.
  void update(double delta);

  Signal<> connected_to_server;
  Signal<const Dictionary&> register_result_received;
  Signal<const Dictionary&> login_result_received;
  Signal<const Dictionary&> create_character_result_received;
  Signal<const Dictionary&> select_character_result_received;
  Signal<const Dictionary&> error_received;

protected:
  void process(double delta) override { update(delta); }

private:
  void handle_packet(std::string_view bytes);
  void on_connected();
  void on_lost();
  // Sends one request and wipes the secrets it carried from our copies.
  void send_request(std::string_view type, Dictionary& payload);
  void log_message(std::string_view m) const;
  void log_dev(std::string_view m) const;

  LogHooks _log;
  ServerLink _link;
};

} // namespace kasdor
