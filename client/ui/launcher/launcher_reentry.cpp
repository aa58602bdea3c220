// The launcher's re-entry: after a logout or a lost link it signs in again with the login kept
// in the session and, after a drop, enters the world with the same character, retrying every
// few seconds while the server cannot be reached.
#include "client/network/frames_until.hpp"
#include "client/network/login_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/launcher/launcher.hpp"

namespace kasdor {

Task Launcher::_auto_resume_session() {
  NetworkSession* s = session();
  if (!s)
    co_return;
  auth_username = s->logged_in_username;
  auth_password = s->logged_in_password;
  auth_session_token = s->logged_in_session_token;
  log("Launcher: Resuming session for '" + auth_username + "'...");
  const bool reentering = !s->pending_reconnect_character.empty();
  if (reentering)
    _set_loading(10, "Connection lost -- reconnecting...");
  BoolTask link = _ensure_login_connected();
  if (!co_await link) {
    if (reentering) {
      _set_loading(10, "No connection -- retrying in 5 seconds...");
      _schedule_resume_retry();
    }
    co_return;
  }
  _reentry_login_waiting = reentering;
  const int seen = _login_results_seen;
  login_client->send_login_request(auth_username, auth_password, auth_session_token);
  if (!reentering)
    co_return;
  FramesUntil answer{*this, [this, seen] { return _login_results_seen != seen; },
                     RESUME_WAIT_FRAMES};
  if (co_await answer)
    co_return;
  _reentry_login_waiting = false;
  s = session();
  if (!s || s->pending_reconnect_character.empty() || s->is_online())
    co_return;
  _set_loading(10, "No connection -- retrying in 5 seconds...");
  _schedule_resume_retry();
}

Task Launcher::_schedule_resume_retry() {
  if (_resume_retry_pending)
    co_return;
  _resume_retry_pending = true;
  log("Waiting for connection -- retrying in 5 seconds...");
  SecondsAwaiter wait = seconds(*this, RETRY_SECONDS);
  co_await wait;
  _resume_retry_pending = false;
  NetworkSession* s = session();
  if (!s || s->pending_reconnect_character.empty() || s->is_online())
    co_return;
  _auto_resume_session();
}

Task Launcher::_schedule_reconnect_retry(std::string char_name) {
  if (!_reconnect_waiting.insert(char_name).second)
    co_return; // the waiting one covers this request
  log("Trying to reconnect to '" + char_name + "' in 5 seconds...");
  SecondsAwaiter wait = seconds(*this, RETRY_SECONDS);
  co_await wait;
  _reconnect_waiting.erase(char_name);
  NetworkSession* s = session();
  if (!s || s->pending_reconnect_character != char_name)
    co_return;
  _on_character_btn_pressed(char_name);
}

} // namespace kasdor
