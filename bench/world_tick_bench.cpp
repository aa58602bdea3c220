// One world tick, one interest sweep and one frame's broadcast fan-out on a crowded floor:
// 32 players and 2 000 monsters; and the hunt helper's share of a tick on a floor of 500 bags.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/hunt_helper_manager.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/hunt_helper_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/hunt_helper_system.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

constexpr int PLAYERS = 32;
constexpr int MONSTERS = 2000;

struct CrowdedWorld {
  World world;
  Scheduler scheduler;
  std::vector<std::shared_ptr<ClientConnection>> players;

  CrowdedWorld() {
    Log::set_sink([](Log::Level, std::string_view) {});
    auto floor = world.add_map_instance(World::DEFAULT_FLOOR_ID);
    MovementSystem::configure_region({{0, 0}, {200, 200}}, &floor->movement_grid);
    for (int i = 0; i < MONSTERS; ++i) {
      // A band of monsters around the players, 50 to a row, one tile apart.
      world.spawn_monster(
          "slime", MovementSystem::tile_to_world_center({20 + (i % 50) * 2, 20 + (i / 50) * 2}));
    }
    for (int i = 0; i < PLAYERS; ++i) {
      auto c = std::make_shared<ClientConnection>();
      c->peer_id = 2 + i;
      // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
      c->session = std::make_shared<PlayerSession>(c->peer_id, "P" + std::to_string(i));
#pragma GCC diagnostic pop
      c->session->position = MovementSystem::tile_to_world_center({40 + i * 2, 60});
      world.add_player(c);
      players.push_back(c);
    }
    world.outbound_broadcasts.clear();
  }
  ~CrowdedWorld() { Log::set_sink({}); }

  // Every player walking back and forth along its row.
  void keep_players_walking() {
    for (auto& c : players) {
      PlayerSession& s = *c->session;
      if (s._path_target)
        continue;
      const Vector2i tile = MovementSystem::world_to_tile(s.position);
      s._path_target = MovementSystem::tile_to_world_center({tile.x, tile.y == 60 ? 64 : 60});
      s._next_path_recalc_ms = 0;
    }
  }
};

void BM_WorldTick(benchmark::State& state) {
  CrowdedWorld w;
  for (auto _ : state) {
    w.keep_players_walking();
    WorldTick::tick(w.world, w.scheduler, 0.1);
    w.world.outbound_events.clear();
    w.world.outbound_broadcasts.clear();
  }
  state.counters["players"] = PLAYERS;
  state.counters["monsters"] = MONSTERS;
}
BENCHMARK(BM_WorldTick)->Unit(benchmark::kMicrosecond);

void BM_InterestSweep(benchmark::State& state) {
  CrowdedWorld w;
  auto floor = w.world.get_map_instance(World::DEFAULT_FLOOR_ID);
  std::int64_t pushed = 0;
  for (auto _ : state) {
    for (auto& c : w.players) {
      c->session->_next_interest_sweep_ms = 0;
      c->session->visible_entity_ids.clear(); // every sweep sends the whole view again
      WorldSyncService::run_interest_sweep(w.world, *c, *floor, 0);
    }
    pushed += static_cast<std::int64_t>(w.world.outbound_events.size());
    w.world.outbound_events.clear();
    w.world.spawn_messages.clear(); // as the frame's drain does: no reuse across frames
  }
  state.counters["spawns_per_sweep_of_all_players"] =
      benchmark::Counter(static_cast<double>(pushed) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_InterestSweep)->Unit(benchmark::kMicrosecond);

// The usual case: nothing came or went since the last sweep.
void BM_InterestSweepSteady(benchmark::State& state) {
  CrowdedWorld w;
  auto floor = w.world.get_map_instance(World::DEFAULT_FLOOR_ID);
  for (auto& c : w.players)
    WorldSyncService::run_interest_sweep(w.world, *c, *floor, 0);
  w.world.outbound_events.clear();
  for (auto _ : state) {
    for (auto& c : w.players) {
      c->session->_next_interest_sweep_ms = 0;
      WorldSyncService::run_interest_sweep(w.world, *c, *floor, 0);
    }
  }
  if (!w.world.outbound_events.empty())
    state.SkipWithError("a steady sweep sent something");
}
BENCHMARK(BM_InterestSweepSteady)->Unit(benchmark::kMicrosecond);

// One frame of broadcasts: every player and a tenth of the monsters step, plus state changes.
void BM_BroadcastFanOut(benchmark::State& state) {
  CrowdedWorld w;
  std::int64_t bytes = 0;
  std::int64_t packets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& c : w.players) {
      w.world.broadcast(NetworkProtocol::ENTITY_MOVED,
                        Dictionary{{"entity_id", c->session->entity_id},
                                   {"position", c->session->position},
                                   {"duration", 1.0}},
                        World::DEFAULT_FLOOR_ID);
      w.world.broadcast(NetworkProtocol::PLAYER_PZ_STATE,
                        Dictionary{{"entity_id", c->session->entity_id}, {"in_pz", false}},
                        World::DEFAULT_FLOOR_ID);
    }
    int n = 0;
    for (const auto& [id, monster] : w.world.get_map_instance(World::DEFAULT_FLOOR_ID)->monsters) {
      if (n++ % 10)
        continue;
      w.world.broadcast(
          NetworkProtocol::ENTITY_MOVED,
          Dictionary{{"entity_id", id}, {"position", monster->position}, {"duration", 1.6}},
          World::DEFAULT_FLOOR_ID);
    }
    state.ResumeTiming();
    WorldSyncService::drain_outbound(w.world, [&](int, const std::string& b) {
      bytes += static_cast<std::int64_t>(b.size());
      ++packets;
    });
  }
  state.counters["packets_per_frame"] =
      benchmark::Counter(static_cast<double>(packets) / static_cast<double>(state.iterations()));
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BroadcastFanOut)->Unit(benchmark::kMicrosecond);

// 32 players with every hunt helper section on, at full health so nothing is cast or drunk,
// among 500 bags of which none holds what auto loot asks for: each loot pass walks the whole
// floor and the floor never changes. The players' passes fall in the same tick (the worst
// case); the counters give the added time per world tick, average and worst, in ms.
void BM_HuntHelperTick(benchmark::State& state) {
  constexpr int BAGS = 500;
  CrowdedWorld w;
  auto floor = w.world.get_map_instance(World::DEFAULT_FLOOR_ID);
  for (int i = 0; i < BAGS; ++i) {
    w.world.add_ground_item(Array{Dictionary{{"name", "Dagger"}, {"quantity", 1}}}, 10,
                            MovementSystem::tile_to_world_center({36 + i % 50 * 2, 56 + i / 50}));
  }
  Dictionary on = HuntHelperData::default_config();
  on.set("expires_at", Clock::unix_seconds_int() + HuntHelperSystem::DURATION_SECONDS);
  on.set("heal", Dictionary{{"enabled", true}, {"hp_percent", 50}});
  on.set("health_potion", Dictionary{{"enabled", true}, {"hp_percent", 30}});
  on.set("mana_potion", Dictionary{{"enabled", true}, {"mana_percent", 30}});
  on.set("heal_friend", Dictionary{{"enabled", true}, {"target_name", "P1"}, {"hp_percent", 50}});
  on.set("auto_loot", Dictionary{{"enabled", true},
                                 {"item_names", Array{"Slime Jelly", "Small Health Potion"}}});
  for (auto& c : w.players) {
    PlayerEntity& e = *c->session->entity;
    e.hunt_helper = on;
    e.hp = e.max_hp;
    e.mana = e.max_mana;
  }
  w.world.outbound_broadcasts.clear();

  std::int64_t now_ms = 0;
  const std::int64_t now_unix = Clock::unix_seconds_int();
  double total_ms = 0.0;
  double worst_ms = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto& c : w.players)
      HuntHelperManager::tick(w.world, *c, *floor, now_ms, now_unix, w.scheduler);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total_ms += ms;
    worst_ms = std::max(worst_ms, ms);
    now_ms += 100;
  }
  if (!w.world.outbound_events.empty() || floor->ground_items.size() != BAGS)
    state.SkipWithError("the hunt helper changed the floor");
  state.counters["avg_ms_per_world_tick"] =
      benchmark::Counter(total_ms / static_cast<double>(state.iterations()));
  state.counters["worst_ms_per_world_tick"] = benchmark::Counter(worst_ms);
  state.counters["bags"] = BAGS;
}
BENCHMARK(BM_HuntHelperTick)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kasdor
