/*
 * Sends account and character requests over one link and turns the replies into signals. Requests
 * pass through send_request, which sends them or holds them while a password request is
 * unanswered; each recognised reply moves the counters and may release held ones. The counting
 * relies on one reply per request, in the order sent. Passwords and tokens are wiped from the
 * payloads and packet bytes handled here once they have been used.
 */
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
               // The bytes are wiped only after handling, since the packet is decoded from them.
               handle_packet(bytes);
               // A reply may carry the hand-off or provider session token.
               wipe_secret(bytes);
             }}) {}

LoginClient::~LoginClient() = default;

void LoginClient::log_message(std::string_view m) const {
  // A hook given to this client comes first, then the running session's log, then the hooks' own
  // fallback.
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
  // Counts and held requests belong to the earlier connection; kept, they would make the new one
  // wait for replies that cannot come.
  forget_requests();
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
  forget_requests();
}

void LoginClient::on_connected() {
  log_message("Connected.");
  connected_to_server.emit();
}

void LoginClient::on_lost() {
  log_message("Connection lost.");
  _link.close();
  forget_requests();
}

void LoginClient::update(double /*delta*/) { _link.update(); }

void LoginClient::handle_packet(std::string_view bytes) {
  Dictionary envelope = P::decode(bytes);
  // A packet that decodes to nothing is dropped and does not count as a reply.
  if (envelope.empty())
    return;
  const std::string& type = envelope.get("type").as_string();
  Dictionary& payload = envelope["payload"].as_dictionary();
  const Variant& ok = payload.get("ok");
  // Stays empty when the reply has no true or false under "ok", so the log line tells that apart
  // from a refusal.
  std::string ok_text = ok.is_bool() ? (ok.as_bool() ? "true" : "false") : "";
  log_dev("LoginClient: Received response packet '" + type + "' (ok: " + ok_text + ")");
  Signal<const Dictionary&>* reply =
      type == P::REGISTER_RESULT           ? &register_result_received
      : type == P::LOGIN_RESULT            ? &login_result_received
      : type == P::CREATE_CHARACTER_RESULT ? &create_character_result_received
      : type == P::SELECT_CHARACTER_RESULT ? &select_character_result_received
      : type == P::ERROR_RESULT            ? &error_received
                                           : nullptr;
  // A type not listed above emits nothing and leaves the counters alone, so it releases no held
  // request.
  if (reply) {
    // Before the listeners run, so that what they send queues behind what was held.
    on_reply();
    reply->emit(payload);
  }
  // Listeners took what they keep; our copy of a token goes now.
  wipe_secret_in(payload, "token");
  wipe_secret_in(payload, "session_token");
}

namespace {

// Looks at the password where it is: a copy would be one more to wipe.
bool carries_password(const Dictionary& payload) {
  const Variant* password = payload.find("password");
  // An empty password counts as none, so a request that relies on its session token neither waits
  // as a password request nor makes others wait.
  return password && password->is_string() && !password->as_string().empty();
}

void wipe_request_secrets(Dictionary& payload) {
  for (std::string_view key : {"password", "session_token", "id_token"})
    wipe_secret_in(payload, key);
}

} // namespace

// Takes the payload by reference and wipes its secrets on each path: dropped for want of a peer,
// held, or sent. The caller's payload cannot be sent a second time.
void LoginClient::send_request(std::string_view type, Dictionary& payload) {
  if (_link.peer() == nullptr) {
    wipe_request_secrets(payload);
    return;
  }
  // Behind a password request that is not answered yet, or behind what already waits for it,
  // so that the requests keep their order.
  if (!_held.empty() || (_password_answer_in > 0 && carries_password(payload))) {
    // The held copy is wiped when it goes out or is dropped.
    _held.push_back(Request{std::string(type), payload});
    wipe_request_secrets(payload);
    return;
  }
  send_now(type, payload);
}

// Both callers have made sure there is a peer.
void LoginClient::send_now(std::string_view type, Dictionary& payload) {
  // The encoded text contains the same secrets as the payload, so it is wiped separately.
  std::string bytes = P::encode(type, payload);
  _link.peer()->send(bytes);
  wipe_secret(bytes);
  ++_unanswered;
  // The number of replies until this password is answered, its own included. With one request
  // already open, _unanswered goes from 1 to 2 and this becomes 2: the first reply lowers it to 1,
  // the second to 0. It is checked before the wipe below, which clears the field it looks at.
  if (carries_password(payload))
    _password_answer_in = _unanswered;
  wipe_request_secrets(payload);
}

void LoginClient::on_reply() {
  // A reply that arrives with nothing open must not take the counters below zero, or later
  // requests would be counted wrongly.
  if (_unanswered > 0)
    --_unanswered;
  if (_password_answer_in > 0)
    --_password_answer_in;
  // Requests without a password go out one after another; the first with one sets the counter
  // again and stops the loop. With a password request A and then B held, A is sent now and B waits
  // for A's reply.
  while (!_held.empty() && _password_answer_in == 0 && _link.peer() != nullptr) {
    send_now(_held.front().type, _held.front().payload);
    // Removed only after sending, because send_now works on the type and payload stored in the
    // front entry.
    _held.pop_front();
  }
}

void LoginClient::forget_requests() {
  _unanswered = 0;
  _password_answer_in = 0;
  // Held payloads still carry their secrets, so these are wiped before the entries are destroyed.
  for (Request& r : _held)
    wipe_request_secrets(r.payload);
  _held.clear();
}

void LoginClient::send_register_request(const std::string& username, const std::string& password) {
  // The log line names the user but leaves out the password; the other requests keep to the same
  // rule for passwords and tokens.
  log_dev("LoginClient: Sending REGISTER_REQUEST for username '" + username + "'");
  Dictionary payload{{"username", username},
                     {"password", password},
                     {"client_version", GameVersionConfig::current()}};
  send_request(P::REGISTER_REQUEST, payload);
}

// Password and session token are both put in the payload, even when one is empty.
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
  // There is no password field, so this goes out at once even while a password request is open,
  // unless other requests are already held.
  Dictionary payload{{"id_token", id_token}, {"client_version", GameVersionConfig::current()}};
  send_request(P::GOOGLE_LOGIN_REQUEST, payload);
}

void LoginClient::send_create_character_request(const std::string& username,
                                                const std::string& password,
                                                const std::string& character_name,
                                                std::int64_t vocation,
                                                const std::string& session_token) {
  log_dev("LoginClient: Sending CREATE_CHARACTER_REQUEST for name '" + character_name + "'");
  // The payload has its own copies of the strings. send_request wipes those, while the caller's
  // strings stay as they are and remain the caller's to wipe.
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
