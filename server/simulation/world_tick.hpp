#pragma once

#include <cstdint>
#include <vector>

#include "platform/variant.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/occupancy.hpp"
#include "shared/data/tile_types.hpp"

namespace kasdor {

class World;
class Scheduler;
struct MapInstance;
struct ClientConnection;
struct ServerMonster;

// One simulation step: the scheduler, then every floor that holds a player (its monsters,
// then its players), then trades and parties. Holds no state of its own.
class WorldTick {
public:
  static constexpr double SEARCH_INTERVAL_SEC = 0.3;
  static constexpr double AWARENESS_CHECK_INTERVAL_SEC = 1.0;
  static constexpr double PATH_RECALC_INTERVAL_SEC = Occupancy::PATH_RECALC_INTERVAL_MS / 1000.0;
  static constexpr double PATH_RECALC_DISTANCE = 32.0;
  static constexpr std::int64_t STUCK_TIMEOUT_MS = 1200;
  static constexpr int MAX_PLAYER_BLOCKED_ATTEMPTS = 20;
  static constexpr double SURROUND_TILE_STALE_DISTANCE = 48.0;
  static constexpr double INTEREST_SWEEP_INTERVAL_SEC =
      WorldSyncService::INTEREST_SWEEP_INTERVAL_MS / 1000.0;
  static constexpr std::int64_t PATH_RECALC_INTERVAL_MS = Occupancy::PATH_RECALC_INTERVAL_MS;

  static void tick(World& world, Scheduler& scheduler, double delta);

  // A floor whose step takes longer than a whole tick stalls the world: one warning line names
  // it, at most once a minute per floor.
  static constexpr std::int64_t TICK_BUDGET_MS = 100;
  static constexpr std::int64_t BUDGET_WARNING_INTERVAL_MS = 60'000;
  static void note_floor_time(MapInstance& instance, std::int64_t elapsed_ms, int awake_monsters,
                              std::int64_t now_ms);

  // A walker is anything with a position and a _next_step_ready_ms (a session or a monster):
  // it is on next_point at once and may not step again before the step's time has passed.
  template <typename Walker>
  static double commit_step(Walker& entity, Vector2 next_point, std::int64_t now_ms, double speed) {
    const double duration = step_duration(entity.position, next_point, speed);
    entity.position = next_point;
    entity._next_step_ready_ms = now_ms + static_cast<std::int64_t>(duration * 1000.0);
    return duration;
  }
  template <typename Walker>
  static bool is_step_in_progress(const Walker& entity, std::int64_t now_ms) {
    return now_ms < entity._next_step_ready_ms;
  }

  static bool _any_player_within_range(const MapInstance& instance, Vector2 position,
                                       double awareness_radius);
  // One monster's turn on its floor, with the floor's occupancy map of this tick.
  static void _tick_monster(World& world, MapInstance& instance, ServerMonster& monster,
                            double delta, std::int64_t now_ms, OccupancyGrid& occupied_tiles,
                            Scheduler* scheduler);
  static bool _is_detectable(const MapInstance& instance, const ServerMonster& monster,
                             const ClientConnection& connection, std::int64_t now_ms);
  static void _refresh_target(const MapInstance& instance, ServerMonster& monster,
                              std::int64_t now_ms);
  // True when the next tile was taken by someone else (the monster stands).
  static bool _step_toward(MapInstance& instance, ServerMonster& monster, Vector2 move_target,
                           double speed, std::int64_t now_ms, OccupancyGrid& occupied_tiles);
  static void _step_wander(MapInstance& instance, ServerMonster& monster, double speed,
                           std::int64_t now_ms, OccupancyGrid& occupied_tiles);
  // True when damage was done.
  static bool _attack_player(World& world, ServerMonster& monster, ClientConnection& connection,
                             std::int64_t now_ms, Scheduler* scheduler);
  static void _monster_cast_ultimate(World& world, ServerMonster& monster,
                                     ClientConnection& connection, std::int64_t now_ms,
                                     Scheduler* scheduler);
  static void _monster_self_heal(World& world, ServerMonster& monster, std::int64_t now_ms);

private:
  static double step_duration(Vector2 from, Vector2 to, double speed);
  // Returns the number of monsters that were awake.
  static int tick_floor(World& world, MapInstance& instance, Scheduler& scheduler, double delta,
                        std::int64_t now_ms, double now_unix);
  static void tick_player(World& world, MapInstance& instance, ClientConnection& connection,
                          Scheduler& scheduler, OccupancyGrid& occupied_tiles, double delta,
                          std::int64_t now_ms, double now_unix);
  static void walk(World& world, MapInstance& instance, ClientConnection& connection,
                   OccupancyGrid& occupied_tiles, std::int64_t now_ms);
};

} // namespace kasdor
