// Depot moves with their group save (depot and character together) on a memory-backed store,
// and the trade tick over 16 open trades.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_store.hpp"
#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/depot_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/services/database_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/trade_session.hpp"
#include "shared/systems/depot_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// Runs the server's depot and trade handlers directly, without a network, against a world whose
// players are placed by hand. Each player gets the next peer id from a counter shared by all
// benchmarks in the process, and has its stats calculated before its health is filled to the
// maximum. The depot benchmarks time one half of a deposit and withdrawal pair and use the other
// half, untimed, to restore the state. The trade benchmark opens its trades through the same
// handlers a request would use and then only ticks them.
std::shared_ptr<ClientConnection> connect(World& world, const std::string& name, Vector2i tile) {
  static int next_peer = 2;
  auto c = std::make_shared<ClientConnection>();
  c->peer_id = next_peer++;
  c->session = std::make_shared<PlayerSession>(c->peer_id, name);
  StatCalculator::recalculate(*c->session->entity);
  c->session->entity->hp = c->session->entity->max_hp;
  c->session->position = MovementSystem::tile_to_world_center(tile);
  world.add_player(c);
  return c;
}

// A depot of n pieces of a few kinds, sorted, as a long-played character has.
Array full_depot(std::int64_t n) {
  const char* kinds[] = {"Bronze Armor", "Leather Helmet", "Mace", "Spike Sword", "Wand"};
  DepotState depot;
  for (std::int64_t i = 0; i < n; ++i) {
    depot.items.push_back(Dictionary{{"name", kinds[i % 5]},
                                     {"slot", "weapon"},
                                     {"quantity", 1},
                                     {"attack", 10},
                                     {std::string(DepotSystem::UID_KEY), depot.next_uid++}});
  }
  // Sorting comes after the uids are given out, so an entry's place in the list says nothing about
  // its uid.
  DepotSystem::sort_items(depot.items);
  return depot.items;
}

struct DepotBench {
  explicit DepotBench(std::int64_t entries) {
    world.add_map_instance(World::DEFAULT_FLOOR_ID);
    player = connect(world, "Banker", {0, 0});
    player->session->depot_items = full_depot(entries);
    // Sets the counter past the entries already stored: with 10000 entries it stands at 10001.
    player->session->depot_next_uid = entries + 1;
    player->session->entity->items =
        Array{Dictionary{{"name", "Mace"}, {"slot", "weapon"}, {"quantity", 1}}};
  }
  bool deposit() {
    // The bag starts with the Mace alone, so index 0 is the piece that travels back and forth.
    return DepotManager::handle_deposit(world, *player, {{"item_index", 0}})
        .get("success")
        .to_bool();
  }
  bool withdraw() {
    // Picks the piece deposited last, whose uid is one below the counter. With 10000 entries the
    // first deposit takes 10001, the counter moves to 10002 and this gives 10001. It therefore has
    // to follow a deposit.
    const std::int64_t uid = player->session->depot_next_uid - 1;
    return DepotManager::handle_withdraw(world, *player, {{"depot_uid", uid}})
        .get("success")
        .to_bool();
  }

  // Declared before the world and the player, so the store is opened before them and outlives
  // them.
  BenchStore store{BenchStore::Place::TMPFS};
  World world;
  std::shared_ptr<ClientConnection> player;
};

void BM_DepotDeposit(benchmark::State& state) {
  DepotBench b(state.range(0));
  for (auto _ : state) {
    if (!b.deposit()) {
      state.SkipWithError("deposit refused");
      break;
    }
    // Taking the piece out again, untimed, brings the depot back to its starting size and returns
    // the piece for the next deposit.
    state.PauseTiming();
    b.withdraw();
    state.ResumeTiming();
  }
}
// A depot of 100000 entries is full: the largest that still takes a deposit.
BENCHMARK(BM_DepotDeposit)
    ->Arg(10000)
    ->Arg(DepotSystem::MAX_DEPOT_ITEMS - 1)
    ->Unit(benchmark::kMillisecond);

void BM_DepotWithdraw(benchmark::State& state) {
  DepotBench b(state.range(0));
  for (auto _ : state) {
    // The untimed deposit gives each withdrawal a fresh piece to find, in a depot one entry larger
    // than the argument.
    state.PauseTiming();
    b.deposit();
    state.ResumeTiming();
    if (!b.withdraw()) {
      state.SkipWithError("withdrawal refused");
      break;
    }
  }
}
// The deposit that sets each withdrawal up fills the depot to 100000.
BENCHMARK(BM_DepotWithdraw)
    ->Arg(10000)
    ->Arg(DepotSystem::MAX_DEPOT_ITEMS - 1)
    ->Unit(benchmark::kMillisecond);

void BM_TickActiveTrades(benchmark::State& state) {
  BenchStore store{BenchStore::Place::TMPFS};
  World world;
  world.add_map_instance(World::DEFAULT_FLOOR_ID);
  for (int pair = 0; pair < 16; ++pair) {
    // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    auto a = connect(world, "A" + std::to_string(pair), {pair * 3, 0});
    auto b = connect(world, "B" + std::to_string(pair), {pair * 3 + 1, 0});
#pragma GCC diagnostic pop
    TradeManager::handle_request_send(world, *a, {{"target_id", b->session->entity_id}});
    TradeManager::handle_accept(world, *b, {});
  }
  // Drops the events left by opening the trades, so the ticks start with an empty queue.
  world.outbound_events.clear();
  if (world.active_trades.size() != 16)
    state.SkipWithError("trades did not open");
  // One second after the last activity of the first trade, and the same for every tick, so the
  // trades do not age however many iterations run.
  const std::int64_t now = world.active_trades.begin()->second->last_activity_ms + 1000;
  for (auto _ : state)
    TradeManager::tick_active_trades(world, now);
  // Had a trade been cancelled on the way, later ticks would have gone over fewer than 16 and the
  // figure would be too low.
  if (world.active_trades.size() != 16)
    state.SkipWithError("a trade was cancelled");
}
BENCHMARK(BM_TickActiveTrades)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kasdor
