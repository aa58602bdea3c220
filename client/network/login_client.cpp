#include "client/network/login_client.hpp"

#include "client/network/network_session.hpp"
#include "client/network/secret_wipe.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

using P = NetworkProtocol;

LoginClient::LoginClient(TransportFactory make_transport, LogHooks log)
    : Node("LoginClient"), _log(std::move(log)),
      _link("LoginClient", std::move(make_transport),
            {[this] { on_connected(); }, [this] { on_lost(); },
             [this](std::string& bytes) {
               handle_packet(bytes);
               // A reply may carry the hand-off or provider session token.
               wipe_secret(bytes);
             }}) {}

LoginClient::~LoginClient() = default;

void LoginClient::log_message(std::string_view m) const {
  if (NetworkSession* s = NetworkSession::instance(); !_log.message && s)
    s->log_message(m);
  else
    _log.write_message(m);
}

void LoginClient::log_dev(std::string_view m) const {
  if (NetworkSession* s = NetworkSession::instance(); !_log.dev && s)
    s->log_dev(m);
  else
    _log.write_dev(m);
}

bool LoginClient::connect_to_server(const std::string& address, int port) {
  log_message("Connecting...");
  log_dev("LoginClient: Connecting to login server at " + server_address_text(address, port) +
          "...");
  // The earlier peer of this link is closed, not left open on the server.
  if (!_link.open(address, port)) {
    log_message("Server unavailable.");
    // The failed peer reports itself disconnected: the next frame writes "Connection lost.".
    return false;
  }
  return true;
}

void LoginClient::disconnect_from_server() {
  log_dev("LoginClient: Disconnecting from login server.");
  _link.close();
}

void LoginClient::on_connected() {
  log_message("Connected.");
  connected_to_server.emit();
}

void LoginClient::on_lost() {
  log_message("Connection lost.");
  _link.close();
}

void LoginClient::update(double /*delta*/) { _link.update(); }

void LoginClient::handle_packet(std::string_view bytes) {
  Dictionary envelope = P::decode(bytes);
  if (envelope.empty())
    return;
  const std::string& type = envelope.get("type").as_string();
  Dictionary& payload = envelope["payload"].as_dictionary();
  const Variant& ok = payload.get("ok");
  std::string ok_text = ok.is_bool() ? (ok.as_bool() ? "true" : "false") : "";
  log_dev("LoginClient: Received response packet '" + type + "' (ok: " + ok_text + ")");
  if (type == P::REGISTER_RESULT)
    register_result_received.emit(payload);
  else if (type == P::LOGIN_RESULT)
    login_result_received.emit(payload);
  else if (type == P::CREATE_CHARACTER_RESULT)
    create_character_result_received.emit(payload);
  else if (type == P::SELECT_CHARACTER_RESULT)
    select_character_result_received.emit(payload);
  else if (type == P::ERROR_RESULT)
    error_received.emit(payload);
  // Listeners took what they keep; our copy of a token goes now.
  wipe_secret_in(payload, "token");
  wipe_secret_in(payload, "session_token");
}

void LoginClient::send_request(std::string_view type, Dictionary& payload) {
  if (ClientTransport* peer = _link.peer()) {
    std::string bytes = P::encode(type, payload);
    peer->send(bytes);
    wipe_secret(bytes);
  }
  for (std::string_view key : {"password", "session_token", "id_token"})
    wipe_secret_in(payload, key);
}

void LoginClient::send_register_request(const std::string& username, const std::string& password) {
  log_dev("LoginClient: Sending REGISTER_REQUEST for username '" + username + "'");
  Dictionary payload{{"username", username},
                     {"password", password},
                     {"client_version", GameVersionConfig::current()}};
  send_request(P::REGISTER_REQUEST, payload);
}

void LoginClient::send_login_request(const std::string& username, const std::string& password,
                                     const std::string& session_token) {
  log_dev("LoginClient: Sending LOGIN_REQUEST for username '" + username + "'");
  Dictionary payload{{"username", username},
                     {"password", password},
                     {"session_token", session_token},
                     {"client_version", GameVersionConfig::current()}};
  send_request(P::LOGIN_REQUEST, payload);
}

void LoginClient::send_google_login_request(const std::string& id_token) {
  log_dev("LoginClient: Sending GOOGLE_LOGIN_REQUEST");
  Dictionary payload{{"id_token", id_token}, {"client_version", GameVersionConfig::current()}};
  send_request(P::GOOGLE_LOGIN_REQUEST, payload);
}

void LoginClient::send_create_character_request(const std::string& username,
                                                const std::string& password,
                                                const std::string& character_name,
                                                std::int64_t vocation,
                                                const std::string& session_token) {
  log_dev("LoginClient: Sending CREATE_CHARACTER_REQUEST for name '" + character_name + "'");
  Dictionary payload{{"username", username},
                     {"password", password},
                     {"character_name", character_name},
                     {"vocation", vocation},
                     {"session_token", session_token},
                     {"client_version", GameVersionConfig::current()}};
  send_request(P::CREATE_CHARACTER_REQUEST, payload);
}

void LoginClient::send_select_character_request(const std::string& username,
                                                const std::string& password,
                                                const std::string& character_name,
                                                const std::string& session_token) {
  log_dev("LoginClient: Sending SELECT_CHARACTER_REQUEST for name '" + character_name + "'");
  Dictionary payload{{"username", username},
                     {"password", password},
                     {"character_name", character_name},
                     {"session_token", session_token},
                     {"client_version", GameVersionConfig::current()}};
  send_request(P::SELECT_CHARACTER_REQUEST, payload);
}

} // namespace kasdor
