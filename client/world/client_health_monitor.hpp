#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "client/network/session_ports.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class NetworkClient;
class WorldSync;

// Watches one session from the client's side: as silence from the game server grows it pings
// again, throws the puppets away and asks for a snapshot, then drops the session so that the
// launcher re-enters. After each floor change it checks that the world view hangs in the new
// floor and that its puppets are alive, rebuilding what broke. Every repair is kept in a short
// history and logged.
class ClientHealthMonitor : public HealthMonitorPort {
public:
  enum class HState { OK, SESSION_STALLED, VISUAL_DESYNC, RECOVERING };
  enum class StallAction { NONE, RE_PING, RESYNC_SNAPSHOT, FORCE_RECONNECT };

  static constexpr double CHECK_INTERVAL_SEC = 1.0;
  static constexpr double STALL_PING_RESEND_SEC = 3.0;
  static constexpr double STALL_SNAPSHOT_SEC = 6.0;
  static constexpr double STALL_RECONNECT_SEC = 12.0;
  static constexpr double TRANSITION_STUCK_SEC = 15.0;
  static constexpr double RECOVERY_GRACE_SEC = 2.0;
  static constexpr std::size_t HISTORY_MAX = 50;

  ClientHealthMonitor();

  static StallAction evaluate_stall_action(double silence_sec, double since_recovery_sec);
  static const char* state_name(HState s);

  void attach(NetworkClient& client) override;
  const Array& get_history() const { return _history; }
  HState state = HState::OK;

  // One check now (the frame runs one each CHECK_INTERVAL_SEC).
  void check();
  // The check after a floor change (the frame runs it after map_loaded).
  void integrity_check(const std::string& map_id);

protected:
  void process(double delta) override;

private:
  enum class Step { NONE, RESYNC, RECONNECT, REPARENT };
  void recover(const std::string& problem, const std::string& action, Step step);
  void finish_recovery(const std::string& outcome);
  void run_step(Step step);
  void on_map_loaded(const std::string& map_id);
  WorldSync* world_view() const;
  NetworkClient* live_client() const;

  std::weak_ptr<Node> _client;
  double _check_accum = 0.0;
  std::int64_t _last_packet_ms = 0;
  std::int64_t _last_recovery_ms = std::numeric_limits<std::int64_t>::min() / 2;
  std::int64_t _recovery_started_ms = 0;
  std::int64_t _transition_started_ms = -1;
  bool _local_player_spawned = false;
  Array _history;
};

} // namespace kasdor
