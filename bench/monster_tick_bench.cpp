// World tick cost with 2 000 monsters and 32 players on one floor: monsters awake (players among
// them), asleep (players far away), and packed into a cave corridor around the players so that
// most of them are walled in by the others. Reports the median and 99th percentile of single
// ticks and the path searches per tick; the awake cases also run with the search's fast path off
// in the same run and report p99_ratio (off over on), unless KASDOR_BENCH_NO_SLOW_PATH is set
// (for profilers and instruction counts). KASDOR_BENCH_PROFILE=1 also prints the profiler table
// of the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
constexpr int TICKS = 50;

enum class Layout { AWAKE, ASLEEP, PACKED_CAVE };

struct MonsterFloor {
  World world;
  Scheduler scheduler;
  std::shared_ptr<MapInstance> floor;

  explicit MonsterFloor(Layout layout) {
    Log::set_sink([](Log::Level, std::string_view) {});
    floor = world.add_map_instance(World::DEFAULT_FLOOR_ID);
    // About the size of the largest shipped floor.
    MovementSystem::configure_region({{0, 0}, {110, 110}}, &floor->movement_grid);
    std::vector<Vector2i> players;
    for (int i = 0; i < PLAYERS; ++i) {
      players.push_back(layout == Layout::AWAKE    ? Vector2i{6 + i * 3, 46}
                        : layout == Layout::ASLEEP ? Vector2i{108, 70 + i}
                                                   : Vector2i{5 + i * 3, 50});
    }
    if (layout == Layout::PACKED_CAVE) {
      // Rock everywhere but a corridor 20 tiles high, filled with monsters except the players'
      // tiles and the last few tiles at its end.
      MorkaAStarGrid2D& grid = floor->movement_grid;
      for (int y = 0; y < 110; ++y) {
        for (int x = 0; x < 110; ++x) {
          if (y < 40 || y >= 60 || x < 3 || x >= 107)
            MovementSystem::set_solid({x, y}, &grid);
        }
      }
      int placed = 0;
      for (int x = 3; x < 107 && placed < MONSTERS; ++x) {
        for (int y = 40; y < 60 && placed < MONSTERS; ++y) {
          if (std::find(players.begin(), players.end(), Vector2i{x, y}) != players.end())
            continue;
          world.spawn_monster("slime", MovementSystem::tile_to_world_center({x, y}));
          ++placed;
        }
      }
    } else {
      for (int i = 0; i < MONSTERS; ++i) {
        world.spawn_monster(
            "slime", MovementSystem::tile_to_world_center({5 + (i % 50) * 2, 5 + (i / 50) * 2}));
      }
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
      c->session->position = MovementSystem::tile_to_world_center(players[i]);
      world.add_player(c);
    }
    world.outbound_broadcasts.clear();
  }
  ~MonsterFloor() { Log::set_sink({}); }

  double tick_us() {
    const auto start = std::chrono::steady_clock::now();
    WorldTick::tick(world, scheduler, 0.1);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    world.outbound_events.clear();
    world.outbound_broadcasts.clear();
    return us;
  }
};

struct Figures {
  double median_us = 0;
  double p99_us = 0;
};

Figures figures(std::vector<double> ticks_us) {
  std::sort(ticks_us.begin(), ticks_us.end());
  if (ticks_us.empty())
    return {};
  return {ticks_us[ticks_us.size() / 2],
          ticks_us[std::min(ticks_us.size() - 1, ticks_us.size() * 99 / 100)]};
}

void run(benchmark::State& state, Layout layout, bool compare_slow_path) {
  MorkaAStarGrid2D::set_fast_path(true);
  std::vector<double> ticks_us;
  std::uint64_t searches = 0;
  {
    MonsterFloor f(layout);
    for (auto _ : state)
      ticks_us.push_back(f.tick_us());
    searches = f.floor->movement_grid.search_count();
  }
  if (std::getenv("KASDOR_BENCH_PROFILE")) {
    Log::set_sink({});
    PerformanceProfiler::instance().print_and_reset_report();
  }
  const Figures fast = figures(ticks_us);
  state.counters["median_us"] = fast.median_us;
  state.counters["p99_us"] = fast.p99_us;
  // The first tick also sends every player its whole view (the bench signs nobody in, so no
  // snapshot filled it before); the ticks after it are the floor's steady cost.
  if (ticks_us.size() > 1) {
    state.counters["steady_p99_us"] =
        figures(std::vector<double>(ticks_us.begin() + 1, ticks_us.end())).p99_us;
  }
  state.counters["searches_per_tick"] =
      static_cast<double>(searches) /
      static_cast<double>(std::max<std::size_t>(1, ticks_us.size()));
  if (!compare_slow_path || std::getenv("KASDOR_BENCH_NO_SLOW_PATH"))
    return;
  // The same floor and ticks again with the fast path off, outside the timed loop.
  MorkaAStarGrid2D::set_fast_path(false);
  std::vector<double> slow_us;
  {
    MonsterFloor f(layout);
    for (std::size_t i = 0; i < ticks_us.size(); ++i)
      slow_us.push_back(f.tick_us());
  }
  MorkaAStarGrid2D::set_fast_path(true);
  const Figures slow = figures(slow_us);
  if (slow_us.size() > 1) {
    state.counters["slow_steady_p99_us"] =
        figures(std::vector<double>(slow_us.begin() + 1, slow_us.end())).p99_us;
  }
  state.counters["slow_median_us"] = slow.median_us;
  state.counters["slow_p99_us"] = slow.p99_us;
  state.counters["p99_ratio"] = fast.p99_us > 0 ? slow.p99_us / fast.p99_us : 0.0;
}

void BM_MonstersAwake(benchmark::State& state) { run(state, Layout::AWAKE, true); }
void BM_MonstersAsleep(benchmark::State& state) { run(state, Layout::ASLEEP, false); }
void BM_MonstersPackedInACave(benchmark::State& state) { run(state, Layout::PACKED_CAVE, true); }
BENCHMARK(BM_MonstersAwake)->Unit(benchmark::kMicrosecond)->Iterations(TICKS);
BENCHMARK(BM_MonstersAsleep)->Unit(benchmark::kMicrosecond)->Iterations(TICKS);
BENCHMARK(BM_MonstersPackedInACave)->Unit(benchmark::kMicrosecond)->Iterations(TICKS);

} // namespace
} // namespace kasdor
