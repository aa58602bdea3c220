// World tick cost with 2 000 monsters and 32 players on one floor: monsters awake (players among
// them) and asleep (players far away). Reports the median and 99th percentile of single ticks;
// KASDOR_BENCH_PROFILE=1 also prints the profiler table of the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

constexpr int PLAYERS = 32;
constexpr int MONSTERS = 2000;

struct MonsterFloor {
  World world;
  Scheduler scheduler;

  explicit MonsterFloor(bool players_near) {
    Log::set_sink([](Log::Level, std::string_view) {});
    auto floor = world.add_map_instance(World::DEFAULT_FLOOR_ID);
    // About the size of the largest shipped floor.
    MovementSystem::configure_region({{0, 0}, {110, 110}}, &floor->movement_grid);
    for (int i = 0; i < MONSTERS; ++i) {
      world.spawn_monster(
          "slime", MovementSystem::tile_to_world_center({5 + (i % 50) * 2, 5 + (i / 50) * 2}));
    }
    for (int i = 0; i < PLAYERS; ++i) {
      auto c = std::make_shared<ClientConnection>();
      c->peer_id = 2 + i;
      // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
      c->session = std::make_shared<PlayerSession>(c->peer_id, "P" + std::to_string(i));
#pragma GCC diagnostic pop
      c->session->entity->hp = c->session->entity->max_hp = 1e12; // nobody dies mid-run
      const Vector2i tile = players_near ? Vector2i{6 + i * 3, 46} : Vector2i{108, 70 + i};
      c->session->position = MovementSystem::tile_to_world_center(tile);
      c->session->entity_id = world.entity_registry.register_entity(EntityType::PLAYER, c);
      world.connections.set(c->peer_id, c);
      floor->players.set(c->peer_id, c);
    }
    world.outbound_broadcasts.clear();
  }
  ~MonsterFloor() { Log::set_sink({}); }
};

void run(benchmark::State& state, bool players_near) {
  MonsterFloor f(players_near);
  std::vector<double> ticks_us;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    WorldTick::tick(f.world, f.scheduler, 0.1);
    ticks_us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    f.world.outbound_events.clear();
    f.world.outbound_broadcasts.clear();
  }
  if (std::getenv("KASDOR_BENCH_PROFILE")) {
    Log::set_sink({});
    PerformanceProfiler::instance().print_and_reset_report();
  }
  std::sort(ticks_us.begin(), ticks_us.end());
  if (!ticks_us.empty()) {
    state.counters["median_us"] = ticks_us[ticks_us.size() / 2];
    state.counters["p99_us"] = ticks_us[std::min(ticks_us.size() - 1, ticks_us.size() * 99 / 100)];
  }
}

void BM_MonstersAwake(benchmark::State& state) { run(state, true); }
void BM_MonstersAsleep(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_MonstersAwake)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_MonstersAsleep)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
} // namespace kasdor
