#pragma once

#include <cstdint>
#include <deque>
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
//
// The server checks one password per connection at a time and refuses a second one meanwhile,
// so a request that carries a password is held back while an earlier one that carried a
// password has not been answered, and goes out, in its order, once that answer has come. The
// replies of one connection come in the order of its requests. Requests still held when the
// link closes are dropped with it, like the answers that had not come.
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
  // Requests waiting for the answer to an earlier password request before they go out.
  std::size_t held_request_count() const { return _held.size(); }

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
  struct Request {
    std::string type;
    Dictionary payload;
  };
  // Sends one request, or holds it behind an unanswered password request; the secrets it
  // carried are wiped from our copies once it has gone.
  void send_request(std::string_view type, Dictionary& payload);
  void send_now(std::string_view type, Dictionary& payload);
  // One reply has come: what was held behind the password request it answers goes out.
  void on_reply();
  // The link is gone: nothing more will be answered.
  void forget_requests();
  void log_message(std::string_view m) const;
  void log_dev(std::string_view m) const;

  LogHooks _log;
  ServerLink _link;
  // Requests sent and not answered yet.
  int _unanswered = 0;
  // Replies still to come up to and including the answer to the password request in flight;
  // 0 when none is.
  int _password_answer_in = 0;
  std::deque<Request> _held;
};

} // namespace kasdor
