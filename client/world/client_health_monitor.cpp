/*
 * Measures how long the link has been silent and picks a repair by the length of that silence, at
 * most once per check. Signals joined in attach() keep the packet and transition times that
 * check() compares with the clock. A separate pass after each map load inspects the world view and
 * its puppets. Both paths go through recover(), which runs the repair and opens a history entry,
 * and finish_recovery(), which completes the newest entry, so the two must be called in that
 * order.
 */
#include "client/world/client_health_monitor.hpp"

#include <cstdio>
#include <ctime>
#include <vector>

#include "client/managers/map_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/world/world_sync.hpp"
#include "engine/screen.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace kasdor {

namespace {

std::string local_timestamp() {
  const std::time_t t = static_cast<std::time_t>(Clock::unix_seconds());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

double seconds_since(std::int64_t ms) { return static_cast<double>(Clock::now_ms() - ms) / 1000.0; }

} // namespace

ClientHealthMonitor::ClientHealthMonitor() : HealthMonitorPort("ClientHealthMonitor") {}

// Maps silence to a repair, strongest first. With 7 s of silence and 3 s since the last repair the
// answer is RESYNC_SNAPSHOT; with only 1 s since that repair it is NONE.
ClientHealthMonitor::StallAction ClientHealthMonitor::evaluate_stall_action(double silence_sec,
                                                                            double since_recovery) {
  if (silence_sec < STALL_PING_RESEND_SEC)
    return StallAction::NONE;
  // Leaves the previous repair time to work before another is tried, even a stronger one.
  if (since_recovery < RECOVERY_GRACE_SEC)
    return StallAction::NONE;
  if (silence_sec >= STALL_RECONNECT_SEC)
    return StallAction::FORCE_RECONNECT;
  if (silence_sec >= STALL_SNAPSHOT_SEC)
    return StallAction::RESYNC_SNAPSHOT;
  return StallAction::RE_PING;
}

const char* ClientHealthMonitor::state_name(HState s) {
  switch (s) {
  case HState::OK:
    return "OK";
  case HState::SESSION_STALLED:
    return "SESSION_STALLED";
  case HState::VISUAL_DESYNC:
    return "VISUAL_DESYNC";
  case HState::RECOVERING:
    return "RECOVERING";
  }
  return "OK";
}

// Joins the session and map signals only if those instances already exist, so they must be created
// before this call.
void ClientHealthMonitor::attach(NetworkClient& client) {
  _client = client.shared();
  // Silence counts from here until the first packet; starting from 0 would look like a long stall.
  _last_packet_ms = Clock::now_ms();
  auto life = lifetime();
  client.packet_received.connect(life,
                                 [this](const std::string&) { _last_packet_ms = Clock::now_ms(); });
  if (auto* session = NetworkSession::instance())
    session->local_player_spawned.connect(life, [this] { _local_player_spawned = true; });
  if (auto* maps = MapManager::instance()) {
    maps->transition_started.connect(
        life, [this](const std::string&) { _transition_started_ms = Clock::now_ms(); });
    maps->transition_aborted.connect(life,
                                     [this](const std::string&) { _transition_started_ms = -1; });
    maps->map_loaded.connect(life, [this](const std::string& id) { on_map_loaded(id); });
  }
}

// Null also while disconnected, so callers need no connection test of their own.
NetworkClient* ClientHealthMonitor::live_client() const {
  auto c = _client.lock();
  auto* client = static_cast<NetworkClient*>(c.get());
  if (!client || client->is_freed() || !client->is_connected_to_server())
    return nullptr;
  return client;
}

WorldSync* ClientHealthMonitor::world_view() const {
  auto* session = NetworkSession::instance();
  if (!session)
    return nullptr;
  auto view = session->active_world_sync.lock();
  auto* sync = dynamic_cast<WorldSync*>(view.get());
  return sync && !sync->is_freed() ? sync : nullptr;
}

// Frame times add up until a full interval has passed; the excess is dropped, so checks run
// slightly less often than the interval.
void ClientHealthMonitor::process(double delta) {
  _check_accum += delta;
  if (_check_accum < CHECK_INTERVAL_SEC)
    return;
  _check_accum = 0.0;
  check();
}

void ClientHealthMonitor::check() {
  // Without a connection silence means nothing, so any stall or recovery is forgotten.
  if (!live_client()) {
    state = HState::OK;
    return;
  }
  if (_transition_started_ms >= 0 && seconds_since(_transition_started_ms) > TRANSITION_STUCK_SEC) {
    // Disarmed before the repair, so one stuck transition triggers a single resync. This branch
    // does not wait for the grace period.
    _transition_started_ms = -1;
    char problem[64];
    std::snprintf(problem, sizeof problem, "transicao_travada_%ds",
                  static_cast<int>(TRANSITION_STUCK_SEC));
    recover(problem, "resync_snapshot", Step::RESYNC);
    return;
  }
  const double silence = seconds_since(_last_packet_ms);
  // The initial _last_recovery_ms lies far in the past, so the first repair is never held back by
  // the grace period; half the minimum keeps the subtraction from overflowing.
  const StallAction action = evaluate_stall_action(silence, seconds_since(_last_recovery_ms));
  if (silence < STALL_PING_RESEND_SEC) {
    // Also closes recoveries begun by the stuck transition or the integrity check, once a check
    // finds recent packets.
    if (state == HState::SESSION_STALLED || state == HState::RECOVERING)
      finish_recovery("pacotes_voltaram");
    return;
  }
  // Set before recover() so that the history shows SESSION_STALLED as the previous state. During
  // the grace period no repair runs and this state remains.
  state = HState::SESSION_STALLED;
  const std::string problem = "silencio_" + std::to_string(static_cast<int>(silence)) + "s";
  switch (action) {
  case StallAction::RE_PING:
    recover(problem, "re_ping", Step::NONE);
    if (auto* client = live_client())
      client->send_ping_request(Clock::now_ms());
    break;
  case StallAction::RESYNC_SNAPSHOT:
    recover(problem, "resync_snapshot", Step::RESYNC);
    break;
  case StallAction::FORCE_RECONNECT:
    recover(problem, "force_reconnect", Step::RECONNECT);
    break;
  case StallAction::NONE:
    break;
  }
}

void ClientHealthMonitor::run_step(Step step) {
  switch (step) {
  case Step::NONE:
    return;
  case Step::RESYNC:
    // Puppets go first: WorldSync ignores a spawn whose id it already holds, so old ones would
    // block the snapshot's entries. Without a view the snapshot is still requested.
    if (auto* view = world_view())
      view->clear_all_puppets();
    if (auto* client = live_client())
      client->send_snapshot_request();
    return;
  case Step::RECONNECT:
    if (auto* session = NetworkSession::instance())
      session->force_reconnect(
          "HealthMonitor: " + std::to_string(static_cast<int>(seconds_since(_last_packet_ms))) +
          " s sem nenhum pacote inbound");
    return;
  case Step::REPARENT: {
    auto* session = NetworkSession::instance();
    // Holds a strong reference through the move, and the same pointer is registered again below.
    auto view = session ? session->active_world_sync.lock() : nullptr;
    auto* sync = dynamic_cast<WorldSync*>(view.get());
    if (!sync)
      return;
    Screen* s = screen();
    if (s && s->current_scene() && sync->parent() != s->current_scene())
      sync->reparent(*s->current_scene());
    // WorldSync clears this link when it leaves the tree, so it is set again after the move.
    session->active_world_sync = view;
    sync->show();
    return;
  }
  }
}

void ClientHealthMonitor::recover(const std::string& problem, const std::string& action,
                                  Step step) {
  // Read before the state is overwritten, as both the history and the log need it.
  const HState previous = state;
  state = HState::RECOVERING;
  // One time serves both the grace period and the duration. A second repair before the end
  // restarts it, so the duration covers only the latest attempt.
  _recovery_started_ms = _last_recovery_ms = Clock::now_ms();
  const std::string stamp = local_timestamp();
  run_step(step);
  _history.push_back(Dictionary{{"timestamp", stamp},
                                {"problem", problem},
                                {"prev_state", state_name(previous)},
                                {"action", action}});
  // The oldest entry makes room: the 51st pushes out the first.
  if (_history.size() > HISTORY_MAX)
    _history.erase(_history.begin());
  const std::string line = "[HealthMonitor] " + stamp + " | problema=" + problem +
                           " | estado_anterior=" + state_name(previous) + " | acao=" + action;
  if (action == "force_reconnect")
    Log::error(line);
  else
    Log::warn(line);
}

// Adds the duration and outcome to the newest entry, which is the one recover() pushed last.
void ClientHealthMonitor::finish_recovery(const std::string& outcome) {
  const std::int64_t duration = Clock::now_ms() - _recovery_started_ms;
  if (!_history.empty() && _history.back().is_dictionary()) {
    Dictionary& last = _history.back().as_dictionary();
    last["duration_ms"] = duration;
    last["outcome"] = outcome;
  }
  Log::warn("[HealthMonitor] recuperado (" + outcome +
            ") | duracao_ms=" + std::to_string(duration));
  state = HState::OK;
}

void ClientHealthMonitor::on_map_loaded(const std::string& map_id) {
  // The floor arrived, so the stuck-transition timer is disarmed.
  _transition_started_ms = -1;
  if (!_local_player_spawned)
    Log::error("[HealthMonitor] ordem inválida: map_loaded('" + map_id +
               "') antes de local_player_spawned");
  // After the swap and the world view's own reaction, and one frame more.
  call_deferred([this, map_id] {
    if (Screen* s = screen())
      s->wait_frames(*this, 1, [this, map_id] { integrity_check(map_id); });
  });
}

// Repairs the view's place first, then its puppets; the first repair does not end the check.
void ClientHealthMonitor::integrity_check(const std::string& map_id) {
  WorldSync* view = world_view();
  if (!view)
    return;
  if (view->is_transitioning())
    Log::error("[HealthMonitor] ordem inválida: gate de transição ainda armado depois de "
               "map_loaded('" +
               map_id + "')");
  Screen* s = screen();
  // Without a screen there is no scene to compare with, so only visibility counts.
  if ((s && view->parent() != s->current_scene()) || !view->visible())
    recover("worldsync_fora_do_mapa", "reparent_worldsync", Step::REPARENT);

  // Ids are collected first because rebuild_puppet() changes the map being walked.
  std::vector<std::int64_t> broken;
  for (const auto& [id, puppet] : view->puppets) {
    if (!puppet || puppet->is_freed() || !puppet->is_inside_tree() || puppet->parent() != view)
      broken.push_back(id);
  }
  if (broken.empty())
    return;
  state = HState::VISUAL_DESYNC;
  bool all = true;
  // The call stands left of && so that every broken puppet is tried even after one has failed.
  for (std::int64_t id : broken)
    all = view->rebuild_puppet(id) && all;
  const std::string count = std::to_string(broken.size());
  if (all) {
    // The rebuild is already done, so this only records it and the recovery ends at once.
    recover(count + "_puppets_quebrados", "rebuild_individual", Step::NONE);
    finish_recovery("puppets_reconstruidos");
  } else {
    // A puppet without a stored spawn payload cannot be rebuilt alone; the resync discards all
    // puppets, including those just rebuilt.
    recover(count + "_puppets_quebrados_sem_payload", "resync_snapshot", Step::RESYNC);
  }
}

} // namespace kasdor
