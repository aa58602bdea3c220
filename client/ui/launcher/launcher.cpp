/*
 * Carries the launcher from a typed address to a loaded world. Button handlers are coroutines that
 * first await _ensure_login_connected, then send one request; the answers arrive later through the
 * signals of login_client and pick the next screen. A login fills the auth_ fields and copies them
 * to the session, which lets a later launcher resume. Choosing a character yields a token, the
 * login link is closed, and the session uses that token to enter the game. When an entry fails,
 * the session's pending_reconnect_character decides between another try and the character list.
 */
#include "client/ui/launcher/launcher.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "client/network/frames_until.hpp"
#include "client/network/google_auth_client.hpp"
#include "client/network/login_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/launcher/friendly_reasons.hpp"
#include "client/ui/launcher/launcher_world_port.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/data/vocation_data.hpp"

namespace kasdor {

using namespace readers;

const Color Launcher::ACCENT_COLOR{0.95f, 0.84f, 0.46f, 1};
const Color Launcher::ERROR_COLOR{1.0f, 0.45f, 0.45f, 1};
const Color Launcher::NOTICE_COLOR{0.5f, 1.0f, 0.5f, 1};

namespace {

// The limit is counted in frames, not seconds, and is shared by the ping and the login link.
constexpr int LINK_WAIT_FRAMES = 60;

// Cuts blanks at both ends and keeps those inside: for "  Ana " from is 2 and to is 4, so three
// characters are kept. A string of blanks alone has no first character to keep and leaves early
// with an empty result.
std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  std::size_t from = s.find_first_not_of(blanks);
  if (from == std::string::npos)
    return {};
  std::size_t to = s.find_last_not_of(blanks);
  return s.substr(from, to - from + 1);
}

// Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
FramesUntil link_up(Node& owner, const std::shared_ptr<LoginClient>& link) {
  // The condition holds only a weak reference, so the wait does not keep the client alive; a
  // client that is gone counts as not connected.
  std::weak_ptr<LoginClient> weak = link;
  std::function<bool()> up = [weak] {
    auto l = weak.lock();
    return l && l->is_connected_to_server();
  };
  return FramesUntil{owner, std::move(up), LINK_WAIT_FRAMES};
}

// An empty reason is replaced by the fallback, so that logs and the sentence lookup have a code to
// work with.
std::string reason_of(const Dictionary& result, const std::string& fallback) {
  std::string r = read_string(result, "reason");
  return r.empty() ? fallback : r;
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset and gives the fallback.
  return v != nullptr && *v != '\0' ? std::string(v) : fallback;
}

} // namespace

// Only these three settings come from the environment; the others keep the defaults of Options,
// such as the ports 9998 and 9999 and a null world.
Launcher::Options Launcher::options_from_environment() {
  Options o;
  o.default_server_ip = env_or(ENV_SERVER_ADDRESS, DEFAULT_SERVER_IP);
  o.admin_password_hash = env_or(ENV_ADMIN_PASSWORD_HASH, "");
  o.google = GoogleAuthConfig::from_environment();
  return o;
}

Launcher::Launcher() : Launcher(Options{}) {}

Launcher::Launcher(Options options) : Control("Launcher"), _options(std::move(options)) {
  // The address and the browser opener are filled in here, so later code uses both without
  // checking. The world may stay null, which is why its uses are guarded.
  if (_options.default_server_ip.empty())
    _options.default_server_ip = DEFAULT_SERVER_IP;
  if (!_options.open_url)
    _options.open_url = &GoogleAuthClient::open_in_system_browser;
  current_ip = _options.default_server_ip;
  set_anchors_preset(Preset::FULL_RECT, false);
  set_custom_minimum_size({320, 180});
  set_mouse_filter(MouseFilter::IGNORE);
  build();
}

// A ping or a login may still be under way when the launcher goes, so both links are closed
// explicitly.
Launcher::~Launcher() {
  if (login_client)
    login_client->disconnect_from_server();
  if (_ping_client)
    _ping_client->disconnect_from_server();
}

NetworkSession* Launcher::session() const { return NetworkSession::instance(); }

void Launcher::on_enter_tree() {
  // Messages logged through the session reach the log panel by this signal, which is why log()
  // appends the text itself only when there is no session.
  if (NetworkSession* s = session()) {
    s->log_emitted.connect(lifetime(), [this](const std::string& m) { append_log(m); });
  }
}

void Launcher::on_ready() {
  NetworkSession* s = session();
  // A launcher after a logout or a drop goes back to the server that accepted the kept login.
  if (s && !s->logged_in_server_address.empty()) {
    // The field is set as well as current_ip because the ping started below reads its address from
    // the field, while the login link and the game use current_ip.
    current_ip = s->logged_in_server_address;
    _address_field->set_text(current_ip);
  }
  _switch_screen("main");
  log("Launcher: Ready. Select Offline or enter Host IP to Connect.");
  if (_options.world)
    _options.world->preload_all_maps();
  _start_server_ping();
  // The resume comes last: it may put up the loading card, which the switch to the main screen
  // would otherwise replace.
  if (s && !s->logged_in_username.empty())
    _auto_resume_session();
}

void Launcher::log(const std::string& text) {
  if (NetworkSession* s = session())
    s->log_message(text);
  else {
    std::printf("[Network] %s\n", text.c_str());
    append_log(text);
  }
}

void Launcher::append_log(const std::string& line) {
  _logs += line;
  _logs += '\n';
  // The widget is not touched here; the flag records that the text has grown since it was last
  // shown.
  _logs_dirty = true;
}

const std::string& Launcher::logs_text() const { return _logs; }

std::string Launcher::_friendly_reason(const std::string& reason) {
  return FriendlyReasons::sentence(reason);
}

// A blank field stands for the default address, so callers get a usable host without testing for
// empty.
std::string Launcher::field_address() const {
  std::string a = trimmed(_address_field->text());
  return a.empty() ? _options.default_server_ip : a;
}

std::shared_ptr<LoginClient> Launcher::make_link(const Options& o) {
  // The client is only made here. The caller adds it to the tree, opens the connection and later
  // releases it.
  return std::make_shared<LoginClient>(o.make_transport);
}

// --- the ping ---------------------------------------------------------------------------------

Task Launcher::_start_server_ping() {
  // Each ping takes a number and checks it again after waiting. If ping 1 is still waiting when
  // ping 2 starts, the counter is 2; ping 1 wakes with 1, sees the difference and leaves, so it
  // neither overwrites the status nor resets _ping_client, which by then belongs to ping 2.
  int generation = ++_ping_generation;
  if (_ping_client) {
    _ping_client->disconnect_from_server();
    _ping_client->queue_free();
    _ping_client.reset();
  }
  _server_status = "checking";
  std::string address = field_address();
  auto link = make_link(_options);
  add_child(link);
  _ping_client = link;
  // A refusal at this point means that no connection attempt is running, so the answer is known
  // without waiting.
  if (!link->connect_to_server(address, _options.login_port)) {
    _server_status = "offline";
    link->queue_free();
    _ping_client.reset();
    co_return;
  }
  FramesUntil wait = link_up(*this, link);
  bool up = co_await wait;
  if (generation != _ping_generation)
    co_return; // a newer ping took over and closed this link
  // Opening the link is the whole test: no request is sent, and the link is closed whatever the
  // outcome.
  _server_status = up ? "online" : "offline";
  link->disconnect_from_server();
  link->queue_free();
  _ping_client.reset();
}

// --- the login link ---------------------------------------------------------------------------

BoolTask Launcher::_ensure_login_connected() {
  // The handlers are connected only when a client is made. The client is kept between calls, and
  // connecting them again would handle each answer twice.
  if (!login_client) {
    login_client = make_link(_options);
    add_child(login_client);
    auto life = lifetime();
    login_client->register_result_received.connect(
        life, [this](const Dictionary& d) { on_register_result(d); });
    login_client->login_result_received.connect(
        life, [this](const Dictionary& d) { _on_login_result(d); });
    login_client->create_character_result_received.connect(
        life, [this](const Dictionary& d) { on_create_result(d); });
    login_client->select_character_result_received.connect(
        life, [this](const Dictionary& d) { on_select_result(d); });
    login_client->error_received.connect(life, [this](const Dictionary& d) {
      log("Network Error: " + reason_of(d, "unknown error"));
    });
  }
  if (login_client->is_connected_to_server())
    co_return true;
  // The local pointer keeps the client alive across the wait even if close_login_link resets the
  // member meanwhile.
  std::shared_ptr<LoginClient> link = login_client;
  if (!link->connect_to_server(current_ip, _options.login_port)) {
    std::string text =
        "Could not connect to " + current_ip + ":" + std::to_string(_options.login_port);
    show_message(text);
    log("Auth Error: " + text);
    co_return false;
  }
  FramesUntil wait = link_up(*this, link);
  bool up = co_await wait;
  // After a timeout the client stays in login_client with its handlers, and the next call tries to
  // connect it again.
  if (!up) {
    show_message("Connection timed out. Check the server IP.");
    log("Auth Error: Connection timed out.");
    co_return false;
  }
  co_return true;
}

void Launcher::close_login_link() {
  // Calling this without a link does nothing. Once it has run, login_client is null and
  // _ensure_login_connected builds a new client with fresh handlers.
  if (!login_client)
    return;
  login_client->disconnect_from_server();
  login_client->queue_free();
  login_client.reset();
}

// --- buttons ----------------------------------------------------------------------------------

void Launcher::on_connect_pressed() {
  // Nothing connects yet. The address is fixed here and used when a later action first needs the
  // login link.
  current_ip = field_address();
  _switch_screen("auth");
}

void Launcher::on_exit_pressed() {
  close_login_link();
  _switch_screen("auth");
  log("Launcher: Disconnected.");
}

bool Launcher::typed_credentials(std::string& username, std::string& password) {
  // Login and registration both read the fields through this method, so blanks around a password
  // are dropped the same way in both and the two agree on what was typed.
  username = trimmed(_username_field->text());
  password = trimmed(_password_field->text());
  if (!username.empty() && !password.empty())
    return true;
  show_message(_friendly_reason("missing_credentials"));
  return false;
}

Task Launcher::on_login_pressed() {
  std::string username, password;
  if (!typed_credentials(username, password))
    co_return;
  BoolTask link = _ensure_login_connected();
  if (!co_await link)
    co_return;
  // The credentials are stored only once the link is up, because later character requests send
  // them again. The old session token is cleared so that it cannot go along with another account's
  // name.
  auth_username = username;
  auth_password = password;
  auth_session_token.clear();
  login_client->send_login_request(username, password, "");
  // This wipes the local copy only; auth_password stays until a login result brings a session
  // token.
  sodium_memzero(password.data(), password.size());
}

Task Launcher::on_register_pressed() {
  std::string username, password;
  if (!typed_credentials(username, password))
    co_return;
  BoolTask link = _ensure_login_connected();
  if (!co_await link)
    co_return;
  // Registration leaves the auth_ fields alone, since a new account does not sign the player in:
  // they still have to press Login.
  login_client->send_register_request(username, password);
  sodium_memzero(password.data(), password.size());
}

void Launcher::on_register_result(const Dictionary& result) {
  if (read_bool(result, "ok")) {
    log("Register SUCCESS: You can now log in.");
    show_message("Account created! Now click Login.", true);
    return;
  }
  std::string reason = reason_of(result, "unknown");
  log("Register FAILED: " + reason);
  _handle_outdated_client(result);
  show_message(_friendly_reason(reason));
}

Task Launcher::on_google_pressed() {
  if (!_options.google.is_configured()) {
    show_message(_friendly_reason("google_not_configured"));
    co_return;
  }
  // The link is tried before the browser flow starts, so the player is not sent to sign in while
  // the login server cannot be reached.
  BoolTask link = _ensure_login_connected();
  if (!co_await link)
    co_return;
  // The component and its hooks are set up on the first press and reused by later ones.
  if (!_google_auth) {
    _google_auth = _options.make_google_auth ? _options.make_google_auth()
                                             : std::make_unique<GoogleAuthClient>(_options.google);
    if (!_options.google_loopback_ports.empty())
      _google_auth->set_loopback_ports(_options.google_loopback_ports);
    _google_auth->set_log_hook([this](const std::string& m) { log(m); });
    std::weak_ptr<Node> weak = weak_from_this();
    _google_auth->on_flow_succeeded([this, weak](const std::string& id_token) {
      if (!task_detail::still_here(weak))
        return;
      // The launcher and the token are parameters, not captures: a coroutine keeps its parameters
      // in its own frame, while captures live in the lambda object, a temporary that is gone once
      // this statement ends. The link is ensured again because it may have dropped while the
      // player was in the browser.
      [](Launcher& self, std::string token) -> Task {
        BoolTask link = self._ensure_login_connected();
        if (!co_await link)
          co_return;
        // With all three cleared, nothing from an earlier login mixes with this one; the name is
        // then taken from the login result.
        self.auth_username.clear();
        self.auth_password.clear();
        self.auth_session_token.clear();
        self.login_client->send_google_login_request(token);
        sodium_memzero(token.data(), token.size());
      }(*this, id_token);
    });
    _google_auth->on_flow_failed([this, weak](const std::string& reason) {
      if (!task_detail::still_here(weak))
        return;
      log("Google login FAILED: " + reason);
      show_message(_friendly_reason(reason));
    });
  }
  if (_google_auth->begin())
    show_message("Waiting for Google sign-in in your browser...", true);
}

// --- login result and the character list ------------------------------------------------------

void Launcher::_on_login_result(const Dictionary& result) {
  // _auto_resume_session notes this count before it sends and waits for it to change, so a refusal
  // ends its wait just as a success does.
  ++_login_results_seen;
  // The flag is read and cleared in one step, so it applies to one result only and a later failure
  // of a login by hand is not taken for a failed re-entry.
  bool reentering = std::exchange(_reentry_login_waiting, false);
  if (!read_bool(result, "ok")) {
    std::string reason = reason_of(result, "unknown");
    log("Login FAILED: " + reason);
    _handle_outdated_client(result);
    // The kept login no longer works: the re-entry ends on the sign-in card, where the player
    // can sign in by hand, instead of a loading card that offers nothing to press.
    if (reentering) {
      if (NetworkSession* s = session())
        s->pending_reconnect_character.clear();
      _switch_screen("auth");
    }
    show_message(_friendly_reason(reason));
    return;
  }
  const Array& characters = read_array(result, "characters");
  log("Login SUCCESS. Retrieved " + std::to_string(characters.size()) + " characters.");
  // The server's spelling of the name wins over the typed one; after a provider sign-in it is the
  // only source of the name.
  if (auto name = opt_string(result, "username"))
    auth_username = *name;
  std::string token = read_string(result, "session_token");
  // From here on the token stands in for the password, and later requests carry an empty password.
  // Without a token the password is kept, as those requests still need it.
  if (!token.empty()) {
    auth_session_token = token;
    sodium_memzero(auth_password.data(), auth_password.size());
    auth_password.clear();
  }
  // This runs after the token step, so a password replaced by a token is not copied into the
  // session.
  if (NetworkSession* s = session()) {
    s->logged_in_username = auth_username;
    s->logged_in_password = auth_password;
    s->logged_in_session_token = auth_session_token;
    s->logged_in_server_address = current_ip;
  }
  characters_list = characters;
  _switch_screen("char");
  rebuild_character_list();
  // A character still pending means that this login was part of a re-entry, so the list is shown
  // only until the retry fires.
  if (NetworkSession* s = session(); s && !s->pending_reconnect_character.empty())
    _schedule_reconnect_retry(s->pending_reconnect_character);
}

Task Launcher::on_create_pressed() {
  std::string name = trimmed(_new_name->text());
  if (name.empty()) {
    log("Char Error: Name cannot be empty.");
    co_return;
  }
  // The choice is read before the wait, so the request matches what was selected when the button
  // was pressed.
  std::int64_t vocation = _vocations->selected_id();
  BoolTask link = _ensure_login_connected();
  if (!co_await link)
    co_return;
  log("Launcher: Requesting character creation for '" + name + "'...");
  login_client->send_create_character_request(auth_username, auth_password, name, vocation,
                                              auth_session_token);
}

void Launcher::on_create_result(const Dictionary& result) {
  if (read_bool(result, "ok")) {
    log("Char Create SUCCESS! Refreshing list.");
    _new_name->set_text("");
    // The list is refreshed by signing in again: the answer goes to _on_login_result, which
    // replaces and rebuilds it.
    if (login_client)
      login_client->send_login_request(auth_username, auth_password, auth_session_token);
    return;
  }
  log("Char Create FAILED: " + _friendly_reason(reason_of(result, "unknown")));
  _handle_outdated_client(result);
}

// Returns true for every client_outdated answer, but opens the download page at most once per
// launcher, so repeated refusals do not open it again. An answer without an address leaves the
// flag unset, and a later one can still open the page.
bool Launcher::_handle_outdated_client(const Dictionary& result) {
  if (read_string(result, "reason") != "client_outdated")
    return false;
  std::string latest = read_string(result, "latest_version");
  log("Client outdated! Latest version is " + (latest.empty() ? std::string("?") : latest) + ".");
  std::string url = read_string(result, "download_url");
  if (!url.empty() && !_version_download_opened) {
    _version_download_opened = true;
    _options.open_url(url);
  }
  return true;
}

// --- entering the world -----------------------------------------------------------------------

Task Launcher::_on_character_btn_pressed(std::string char_name) {
  // Kept because on_select_result and on_entry_failed are not told which character was asked for
  // and need it to decide on a retry.
  _entering_character = char_name;
  log("Launcher: Selecting character '" + char_name + "'...");
  if (NetworkSession* s = session())
    s->selected_character_name = char_name;
  _set_loading(15, "Connecting to server...");
  BoolTask link = _ensure_login_connected();
  if (!co_await link) {
    NetworkSession* s = session();
    // Only a character the session is waiting to reconnect is tried again. With "Ana" pending, a
    // failed link for "Ana" schedules a retry, while one for "Bia" goes back to the list.
    if (s && s->pending_reconnect_character == char_name && !char_name.empty()) {
      _set_loading(15, "Reconnecting in 5 seconds...");
      _schedule_reconnect_retry(char_name);
    } else
      _switch_screen("char");
    co_return;
  }
  _set_loading(30, "Selecting character...");
  login_client->send_select_character_request(auth_username, auth_password, char_name,
                                              auth_session_token);
}

void Launcher::on_select_result(const Dictionary& result) {
  NetworkSession* s = session();
  if (!read_bool(result, "ok")) {
    log("Char Select FAILED: " + reason_of(result, "unknown"));
    // Checked before the retry rules, since the same client would be refused again; the pending
    // character is dropped to end the loop.
    if (_handle_outdated_client(result)) {
      if (s)
        s->pending_reconnect_character.clear();
      _switch_screen("char");
      _char_error->set_text(_friendly_reason("client_outdated"));
      return;
    }
    // The test for an empty name matters: without it, two empty names would compare equal and
    // count as a pending re-entry.
    bool pending =
        s && !_entering_character.empty() && s->pending_reconnect_character == _entering_character;
    std::string reason = read_string(result, "reason");
    // The account or the character is gone: retrying could never succeed.
    if (pending && (reason == "invalid_credentials" || reason == "character_not_found")) {
      s->pending_reconnect_character.clear();
      _switch_screen("char");
      _char_error->set_text(_friendly_reason(reason));
      return;
    }
    // Other refusals during a re-entry are taken as passing, so the loading card stays and the
    // selection is repeated. Outside a re-entry the player returns to the list.
    if (pending) {
      _set_loading(30, "Reconnecting in 5 seconds...");
      _schedule_reconnect_retry(_entering_character);
    } else {
      _switch_screen("char");
    }
    return;
  }
  std::string token = read_string(result, "token");
  enter_after_selection(std::move(token));
}

Task Launcher::enter_after_selection(std::string token) {
  log("Character selected. Entering the world...");
  _set_loading(55, "Authenticating with server...");
  // Login is finished with at this point. A retry after a failed entry goes through
  // _ensure_login_connected again, which makes a new link.
  close_login_link();
  NetworkSession* s = session();
  if (!s) {
    // An empty reason matches none of the known codes, and without a session there is no retry, so
    // this ends on the character list.
    on_entry_failed("");
    co_return;
  }
  log("Launcher: Authenticating session with GameServer...");
  BoolTask entry = s->connect_and_authenticate(current_ip, _options.game_port, token);
  bool ok = co_await entry;
  // Wiped before the result is looked at, so success and failure are both covered.
  sodium_memzero(token.data(), token.size());
  if (!ok) {
    on_entry_failed(s->last_auth_failure_reason);
    co_return;
  }
  s->pending_reconnect_character.clear();
  log("Launcher: Session Authenticated successfully!");
  if (s->client && s->client->has_peer()) {
    _status_bar->set_text("Connection ID: " + std::to_string(s->client->own_peer_id()) +
                          " | Entity ID: Authenticating... | Entities: 0");
  }
  _set_loading(85, "Loading world...");
  if (!_options.world)
    co_return; // no floors to load: the entry ends here
  std::weak_ptr<Node> weak = weak_from_this();
  // The flag is shared between the two handlers and must outlive this coroutine, which ends before
  // either runs later. Once a map has loaded, an abort reported afterwards is ignored.
  auto loaded = std::make_shared<bool>(false);
  _options.world->map_loaded.connect_once(lifetime(), [this, weak, loaded](const std::string&) {
    *loaded = true;
    if (task_detail::still_here(weak))
      queue_free();
  });
  // Without a floor there is no game to show: back to the characters, signed out of the game.
  _options.world->map_aborted.connect_once(lifetime(), [this, weak, loaded](const std::string&) {
    if (*loaded || !task_detail::still_here(weak))
      return;
    log("Launcher: failed to load the world.");
    if (NetworkSession* session_now = session()) {
      session_now->pending_reconnect_character.clear();
      session_now->close_session();
    }
    _switch_screen("char");
    _char_error->set_text("Could not load the world.");
  });
  // The transition starts only after both handlers are connected, so a result reported during the
  // call is not missed.
  _options.world->transition_to(s->own_character->local_spawn_map_id,
                                s->own_character->local_spawn_position);
}

void Launcher::on_entry_failed(const std::string& reason) {
  NetworkSession* s = session();
  bool retry = false;
  std::string text;
  // Three reasons ask for a retry even on a first entry: ghost combat, spawn_timeout and
  // auth_timeout. The others are retried only if a re-entry was already under way.
  if (reason == "character_in_ghost_combat") {
    log("Your character is still in PvP combat -- trying again...");
    _set_loading(55, "In PvP combat -- trying again...");
    retry = true;
  } else if (reason == "character_already_logged_in") {
    text = "Character " + (s ? s->last_auth_failure_character : std::string()) +
           " is already logged in.";
    log(text);
    _set_loading(55, text);
  } else if (reason == "spawn_timeout") {
    log("Server took too long to respond -- trying again...");
    _set_loading(55, "Server took too long to respond -- trying again...");
    retry = true;
  } else if (reason == "auth_timeout") {
    log("Server did not respond -- trying again...");
    _set_loading(55, "Server did not respond -- trying again...");
    retry = true;
  } else {
    log("Launcher: GameServer Authentication failed or timed out.");
  }
  // Marking the character as pending turns a first entry into a re-entry. If "Ana" fails with
  // auth_timeout, she becomes pending and the test below schedules a retry; with
  // character_already_logged_in and nothing pending, that test fails and the list appears with the
  // text.
  if (retry && s && !_entering_character.empty())
    s->pending_reconnect_character = _entering_character;
  if (s && !_entering_character.empty() && s->pending_reconnect_character == _entering_character) {
    _schedule_reconnect_retry(_entering_character); // the loading card stays until then
    return;
  }
  _switch_screen("char");
  if (!text.empty())
    _char_error->set_text(text);
}

void Launcher::process(double /*delta*/) {
  // The sign-in component exists only after the first press of its button; from then on it is
  // driven from here.
  if (_google_auth)
    _google_auth->process();
  update_status();
}

} // namespace kasdor
