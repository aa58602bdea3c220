/*
 * Runs the client's link to the game server from sign-in to logout, with coroutines that wait
 * frame by frame on the engine's loop. A sign-in passes through three waits: connection,
 * authentication answer, own spawn. Since a lost link can replace or drop the client during any
 * wait, each coroutine that waits for several frames remembers its client weakly and compares it
 * with the current one before going on. SDL events do not act directly: a filter sets atomic
 * flags, and the live session takes them once per frame. Ending a session removes the world view
 * first, then the client, then resets the map.
 */
#include "client/network/network_session.hpp"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "client/network/secret_wipe.hpp"
#include "client/scenes/scene_table.hpp"
#include "engine/screen.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"

namespace kasdor {

namespace {

// Not an owner: the constructor sets it and the destructor clears it, if it still points to that
// session.
NetworkSession* g_instance = nullptr;

// The window's close request, caught before the screen's loop turns it into a quit: the quit
// guard decides instead. Set from SDL's event filter, taken once per frame.
std::atomic<bool> g_close_requested{false};
// Atomic because SDL may run an event filter on another thread; the work itself waits for
// process() on the engine's side.
std::atomic<bool> g_focus_lost{false};

// Returning 0 drops the event from SDL's queue, returning 1 lets it through. Only the quit event
// is dropped; the focus events are noted and still reach the engine.
int filter_window_events(void* /*unused*/, SDL_Event* e) {
  switch (e->type) {
  case SDL_QUIT:
    g_close_requested = true;
    return 0;
  case SDL_APP_WILLENTERBACKGROUND:
    g_focus_lost = true;
    return 1;
  case SDL_WINDOWEVENT:
    if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      g_focus_lost = true;
    return 1;
  default:
    return 1;
  }
}

// Wipes a secret held by a coroutine on every way out, an ended wait included.
struct WipeOnExit {
  // A reference, so the string must outlive this object. A coroutine's by-value parameter does,
  // because the coroutine's locals are destroyed before its parameters.
  std::string& secret;
  ~WipeOnExit() { wipe_secret(secret); }
};

} // namespace

NetworkSession::NetworkSession() : NetworkSession(Parts{}) {}

// The newest session takes over the instance pointer, even if an older one still exists.
NetworkSession::NetworkSession(Parts parts)
    : Node("NetworkSession"), is_mobile(Screen::is_mobile()), _parts(std::move(parts)) {
  g_instance = this;
  SDL_SetEventFilter(filter_window_events, nullptr);
}

NetworkSession::~NetworkSession() {
  // An older session must not unhook a newer one: if A is made, then B, destroying A leaves B's
  // pointer and the event filter in place.
  if (g_instance == this) {
    g_instance = nullptr;
    SDL_SetEventFilter(nullptr, nullptr);
  }
  wipe_secret(logged_in_password);
  wipe_secret(logged_in_session_token);
}

NetworkSession* NetworkSession::instance() { return g_instance; }

void NetworkSession::log_message(std::string_view msg) {
  // Written by length because a string_view need not end in a null character. Listeners of
  // log_emitted get the bare message, without prefix or line break.
  std::string line = "[Network] " + std::string(msg) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  log_emitted.emit(std::string(msg));
}

void NetworkSession::log_dev(std::string_view msg) { Log::debug("[Network] " + std::string(msg)); }

// The strings are taken by value because the coroutine outlives the calling expression.
// timeout_frames applies to each of the three waits separately, so the default of 100 allows up to
// about 300 frames in all.
BoolTask NetworkSession::connect_and_authenticate(std::string address, int port, std::string token,
                                                  int timeout_frames) {
  WipeOnExit wipe_token{token};
  // Cleared first, so that a reason found after a failure belongs to this attempt. A failed
  // connection or a replaced client leaves it empty.
  last_auth_failure_reason.clear();
  last_auth_failure_character.clear();
  // A client left from an earlier attempt is reused. Its listeners are connected only when it is
  // made, so a retry does not register them twice.
  if (!client) {
    client = std::make_shared<NetworkClient>(
        _parts.make_transport,
        NetworkClient::LogHooks{[this](std::string_view m) { log_message(m); },
                                [this](std::string_view m) { log_dev(m); }});
    add_child(client);
    client->server_disconnected.connect(lifetime(),
                                        [this] { force_reconnect("server_disconnected"); });
    client->hunt_helper_update_received.connect(lifetime(), [this](const Dictionary& state) {
      hunt_helper_state = state;
      has_hunt_helper_state = true;
    });
    if (_parts.link_made)
      _parts.link_made(*client);
  }
  // Reset before connecting; done later, it could erase a state the server pushes during this
  // sign-in.
  has_hunt_helper_state = false;
  hunt_helper_state = Dictionary{};
  // Held weakly, so that a waiting attempt does not keep a dropped client alive.
  std::weak_ptr<NetworkClient> weak = client;
  // Whether the client this attempt works on is still the session's (a forced reconnect
  // replaces it while we wait, and has then already reset the session).
  auto still_ours = [this, weak] {
    std::shared_ptr<NetworkClient> c = weak.lock();
    return c && c == client;
  };
  if (!client->connect_to_server(address, port))
    co_return false;
  // Awaiters are named, not temporaries of the co_await: g++ 12 destroys some temporaries of a
  // co_await expression twice.
  FramesUntil connected =
      await_until([this, still_ours] { return !still_ours() || client->is_connected_to_server(); },
                  timeout_frames);
  bool up = co_await connected;
  // The wait also ends when the client was replaced, so ownership is checked before the result
  // counts. The same order follows each wait below.
  if (!still_ours() || !up)
    co_return false;

  // Attached before the token is sent, so the view is already listening when the first spawn
  // arrives. A view that still exists is kept.
  if (!active_world_sync.lock() && _parts.make_world_view) {
    std::shared_ptr<WorldViewPort> view = _parts.make_world_view();
    if (view) {
      // Hidden until the first floor shows it: the first snapshot's puppets would otherwise be
      // drawn over the launcher.
      view->hide();
      add_child(view);
      active_world_sync = view;
      view->attach(*client);
    }
  }
  if (!health_monitor && _parts.make_health_monitor) {
    health_monitor = _parts.make_health_monitor();
    if (health_monitor) {
      add_child(health_monitor);
      health_monitor->attach(*client);
    }
  }

  // Shared with the listener, because the answer arrives in a callback outside this coroutine.
  auto answer = std::make_shared<std::optional<Dictionary>>();
  std::uint64_t listener = client->auth_result_received.connect_once(
      lifetime(), [answer](const Dictionary& payload) { *answer = payload; });
  // Sent after the listener is connected, so the answer cannot be missed. The token is wiped at
  // once instead of lingering through the two waits that follow.
  client->send_auth_request(token);
  wipe_secret(token);
  FramesUntil answer_wait = await_until(
      [still_ours, answer] { return !still_ours() || answer->has_value(); }, timeout_frames);
  bool answered = co_await answer_wait;
  if (!still_ours())
    co_return false;
  if (!answered) {
    client->auth_result_received.disconnect(listener);
    last_auth_failure_reason = "auth_timeout";
    Log::error("[HealthMonitor] AUTH_REQUEST sem resposta em " + std::to_string(timeout_frames) +
               " frames -- derrubando a sessão pra recomeçar limpo");
    log_message("Server did not respond -- trying again...");
    // A timeout drops the whole session, so the next attempt builds a new client. A refusal
    // further down keeps the client and the view for a retry.
    tear_down_world_view();
    close_session();
    co_return false;
  }

  const Dictionary& result = **answer;
  bool ok = readers::read_bool(result, "ok", false);
  mode = ok ? Mode::ONLINE : Mode::OFFLINE;
  if (!ok) {
    last_auth_failure_reason = readers::read_string(result, "reason");
    last_auth_failure_character = readers::read_string(result, "character_name");
    co_return false;
  }
  // adopt_own_spawn sets the id while this waits; -1 means no spawn yet. The mode is already
  // ONLINE at this point, and close_session takes it back on a timeout.
  FramesUntil spawn_wait = await_until(
      [this, still_ours] { return !still_ours() || player_entity_id != -1; }, timeout_frames);
  bool spawned = co_await spawn_wait;
  if (!still_ours())
    co_return false;
  if (!spawned) {
    last_auth_failure_reason = "spawn_timeout";
    Log::error("[HealthMonitor] auth ok mas SPAWN_PLAYER não processado em " +
               std::to_string(timeout_frames) +
               " frames -- derrubando a sessão pra recomeçar limpo");
    log_message("Failed to enter the world -- trying again...");
    tear_down_world_view();
    close_session();
    co_return false;
  }
  co_return true;
}

// Resetting the client is also what tells waiting coroutines that their session is over. The
// failure reason is left alone, since the timeouts set it just before calling this. The world view
// is not touched; callers remove it beforehand.
void NetworkSession::close_session() {
  if (client) {
    client->disconnect_from_server();
    client->queue_free();
    client.reset();
  }
  if (health_monitor) {
    health_monitor->queue_free();
    health_monitor.reset();
  }
  selected_character_name.clear();
  player_entity_id = -1;
  has_hunt_helper_state = false;
  hunt_helper_state = Dictionary{};
  mode = Mode::OFFLINE;
}

// The view is held weakly and may already be gone, in which case just the pointer is reset.
void NetworkSession::tear_down_world_view() {
  if (std::shared_ptr<WorldViewPort> view = active_world_sync.lock()) {
    view->clear_all_puppets();
    view->queue_free();
  }
  active_world_sync.reset();
}

void NetworkSession::change_to_launcher() {
  if (_parts.scenes != nullptr && screen() != nullptr)
    _parts.scenes->change_to(*screen(), SceneTable::LAUNCHER);
}

void NetworkSession::logout_to_launcher() {
  log_message("Logging out.");
  tear_down_world_view();
  close_session();
  if (_parts.map_manager != nullptr)
    _parts.map_manager->reset_for_logout();
  change_to_launcher();
}

// Without a client there is nothing to end, so a second report of the same loss does nothing.
void NetworkSession::force_reconnect(const std::string& reason) {
  if (!client)
    return;
  if (reason != "server_disconnected")
    Log::error("[HealthMonitor] force_reconnect: " + reason);
  log_message("Connection lost -- returning to character selection...");
  // Copied now because close_session clears the name.
  std::string character = selected_character_name;
  tear_down_world_view();
  close_session();
  if (_parts.map_manager != nullptr)
    _parts.map_manager->reset_for_logout();
  // While a logout countdown runs, a lost link counts as the logout the player asked for, so no
  // character is kept for reconnecting.
  pending_reconnect_character = _deliberate_logout_pending ? std::string() : character;
  change_to_launcher();
}

bool NetworkSession::adopt_own_spawn(const Dictionary& p) {
  using namespace readers;
  std::string name = read_string(p, "character_name");
  // The test for an empty name matters: without it, a payload lacking a name would match a session
  // with no character selected.
  if (name.empty() || name != selected_character_name)
    return false;
  player_entity_id = read_int(p, "entity_id", -1);
  own_character->local_spawn_position = read_vector2(p, "position");
  // A spawn without "items" still counts as the own one, but the stored character data stays as it
  // was.
  if (!p.has("items"))
    return true;
  // Filled before the signal below, so its listeners find the complete character.
  own_character->fill_from_private_spawn(p);
  log_message("Entering the world...");
  log_dev("WorldSync: Local player '" + name + "' authenticated with Entity ID " +
          std::to_string(player_entity_id) + ".");
  local_player_spawned.emit();
  return true;
}

void NetworkSession::show_notice(const std::string& text) {
  if (screen() == nullptr)
    return;
  // Shows nothing when no player node exists or it cannot display notices.
  if (auto* notifier = dynamic_cast<LevelNotifier*>(screen()->first_in_group("player")))
    notifier->_show_level_notification(text);
}

void NetworkSession::quit_program() {
  if (_parts.quit)
    _parts.quit();
  else if (screen() != nullptr)
    screen()->quit();
}

namespace {

// The countdown of a delayed logout, in whole seconds; 10 when missing or unusable.
int logout_delay_seconds(const Dictionary& result) {
  std::optional<double> d = readers::opt_finite_real(result, "delay_sec");
  // A delay of 4.9 gives 4 and 0 stays 0, while -1 or 86401 gives 10. The upper bound also keeps
  // the conversion to int in range.
  if (!d || *d < 0.0 || *d > 86400.0)
    return 10;
  return static_cast<int>(*d);
}

std::string reason_or_unknown(const Dictionary& result) {
  std::string reason = readers::read_string(result, "reason");
  return reason.empty() ? "unknown" : reason;
}

} // namespace

// A refusal ends here, except "pending_logout", which starts a countdown and a wait for its
// outcome.
Task NetworkSession::try_logout() {
  if (!client)
    co_return;
  log_message("Requesting logout...");
  client->send_logout_request();
  SignalAwaiter<const Dictionary&> answer = next(*this, client->logout_result_received);
  auto [result] = co_await answer;
  if (readers::read_bool(result, "ok", false)) {
    logout_to_launcher();
    co_return;
  }
  std::string reason = readers::read_string(result, "reason");
  if (reason != "pending_logout") {
    log_message("Logout blocked: " + reason_or_unknown(result));
    co_return;
  }
  int delay = logout_delay_seconds(result);
  log_message("Logging out in " + std::to_string(delay) + "s (outside a protected zone)...");
  show_notice("Logging out in " + std::to_string(delay) + "s...");
  _deliberate_logout_pending = true;

  // The outcome arrives as one of two signals of this client, or the client goes away.
  enum class Outcome { NONE, READY, CANCELLED };
  auto outcome = std::make_shared<Outcome>(Outcome::NONE);
  std::weak_ptr<NetworkClient> remembered = client;
  std::uint64_t on_ready = client->logout_ready_received.connect_once(
      lifetime(), [outcome](const Dictionary&) { *outcome = Outcome::READY; });
  std::uint64_t on_cancel = client->logout_cancelled_received.connect_once(
      lifetime(), [outcome](const Dictionary&) { *outcome = Outcome::CANCELLED; });
  auto same_client = [this, remembered] {
    std::shared_ptr<NetworkClient> c = remembered.lock();
    return c && c == client;
  };
  // The announced delay is for display only. The loop has no timeout of its own and ends on a
  // signal or when the client goes away.
  while (*outcome == Outcome::NONE && same_client()) {
    FramesAwaiter one_frame = frames(*this, 1);
    co_await one_frame;
  }
  // One listener or both may not have fired; they are removed so they do not linger on a client
  // that lives on.
  if (std::shared_ptr<NetworkClient> c = remembered.lock()) {
    c->logout_ready_received.disconnect(on_ready);
    c->logout_cancelled_received.disconnect(on_cancel);
  }
  bool still_ours = same_client();
  // Cleared for each outcome, so that after a cancelled logout a lost link again remembers the
  // character.
  _deliberate_logout_pending = false;
  switch (*outcome) {
  case Outcome::READY:
    // A second press during the countdown waits too; the one logout_ready ends the session
    // once.
    if (still_ours)
      logout_to_launcher();
    break;
  case Outcome::CANCELLED:
    log_message("Logout cancelled -- you took damage.");
    show_notice("Logout cancelled!");
    break;
  case Outcome::NONE:
    log_message("Connection dropped during logout -- session already ended.");
    break;
  }
}

// Offline there is nobody to ask and the program ends at once. Online it ends only on an "ok"
// answer; after any refusal, "pending_logout" included, the window stays open.
Task NetworkSession::try_quit() {
  if (!is_online() || !client) {
    quit_program();
    co_return;
  }
  log_message("Requesting logout before closing...");
  client->send_logout_request();
  SignalAwaiter<const Dictionary&> answer = next(*this, client->logout_result_received);
  auto [result] = co_await answer;
  if (readers::read_bool(result, "ok", false)) {
    quit_program();
    co_return;
  }
  if (readers::read_string(result, "reason") == "pending_logout")
    log_message("Cannot close now: you are not in a protected zone.");
  else
    log_message("Cannot close now: " + reason_or_unknown(result));
  show_notice("You can't leave now -- you're in PvP combat!");
}

void NetworkSession::on_focus_lost() {
  if (is_mobile && is_online())
    try_logout();
}

// Only the live session takes the flags, so an older one cannot swallow them. exchange reads and
// clears in one step: several events between two frames cause one call.
void NetworkSession::process(double /*delta*/) {
  if (g_instance != this)
    return;
  if (g_close_requested.exchange(false))
    on_window_close_request();
  if (g_focus_lost.exchange(false))
    on_focus_lost();
}

void NetworkSession::unhandled_input(InputEvent& event) {
  if (screen() != nullptr && is_online() &&
      screen()->input_map().event_is_action_pressed(event, "logout"))
    try_logout();
}

} // namespace kasdor
