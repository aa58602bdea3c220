// Market requests over a large board: the work of every request (sweep with nothing lapsed, the
// offer lookup, the requester's own offers and history), a whole open reply (its offer list
// encoded once per change of the board, so only the first reply after a change pays for it), one
// whole request that changes the board, the save of the whole market after one change, and the
// durable write of the record alone. Goals (Release): one request's work under 5 ms with 100,000
// offers (under 1 ms with 10,000); the open reply's offer list encoded once per change of the
// board, not once per reply; the save after one change and the first open reply after it each
// under 30 ms with 100,000 offers (under 3 ms with 10,000), only the changed offer encoded anew.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.hpp"
#include "bench/bench_store.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/market_manager.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/systems/market_index.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

using M = MarketSystem;

// A board of n offers by 1000 owners (100 each at most), with a full history; the requester
// owns some of them.
MarketRecord board(std::int64_t n, double now) {
  MarketRecord market = M::default_state();
  M::create_offer(market, "Owner1", "sell", "Arrow", 10000, 1, now);
  for (std::size_t i = 0; i < M::MAX_HISTORY_ENTRIES; ++i)
    M::execute_trade(market, 1, 1, i % 2 ? "Owner1" : "Buyer", "Owner1", now);
  for (std::int64_t i = 0; i < n; ++i) {
    M::create_offer(market, "Owner" + std::to_string(i % 1000), i % 2 ? "sell" : "buy",
                    i % 3 ? "Slime Jelly" : "Dagger", 1 + i % 50, 1 + i % 900, now);
  }
  return market;
}

struct MarketBench {
  explicit MarketBench(std::int64_t n) {
    world.add_map_instance(World::DEFAULT_FLOOR_ID);
    world.market_state.replace(board(n, Clock::unix_seconds()));
    me = std::make_shared<ClientConnection>();
    me->peer_id = 2;
    me->session = std::make_shared<PlayerSession>(2, "Owner1");
    world.add_player(me);
    NpcData trader;
    trader.npc_name = "Trader";
    trader.type = NpcData::NpcType::TRADE;
    npc_id = world.spawn_npc(trader, Vector2{16, 16})->id;
  }
  BenchStore store{BenchStore::Place::TMPFS};
  World world;
  std::shared_ptr<ClientConnection> me;
  std::int64_t npc_id = 0;
};

// Open replies while the board stays as it is (the first reply after a change is below).
void BM_MarketOpenRequest(benchmark::State& state) {
  MarketBench b(state.range(0));
  MarketManager::handle_open(b.world, *b.me, {{"npc_id", b.npc_id}});
  std::size_t bytes = 0;
  IterationTimes times;
  for (auto _ : state) {
    times.start();
    Dictionary reply = MarketManager::handle_open(b.world, *b.me, {{"npc_id", b.npc_id}});
    if (!readers::read_bool(reply, "success"))
      state.SkipWithError("open refused");
    bytes = MessagePackCodec::encode(Variant(std::move(reply))).size();
    times.stop();
  }
  times.report(state);
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MarketOpenRequest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One unit of a listed offer traded: the change that the figures below follow. Offers traded
// empty leave the board, so the next listed one is taken.
void change_one_offer(MarketRecord& market, std::int64_t& turn) {
  const std::int64_t n = static_cast<std::int64_t>(market.offers.size());
  for (;; ++turn) {
    const MarketOffer& offer = market.offers[static_cast<std::size_t>((turn * 7919) % n)];
    if (offer.is_active() && offer.remaining > 0) {
      M::execute_trade(market, offer.offer_id, 1, "Buyer", offer.owner_name, 1.0);
      ++turn;
      return;
    }
  }
}

// The first open reply after one offer of the board changed, the change made on a copy of the
// board as a request makes it, without a save: the reply makes the offer list itself.
void BM_MarketOpenAfterChange(benchmark::State& state) {
  MarketBench b(state.range(0));
  std::int64_t turn = 0;
  IterationTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    MarketRecord record = b.world.market_state.record();
    change_one_offer(record, turn);
    b.world.market_state.replace(std::move(record));
    state.ResumeTiming();
    times.start();
    Dictionary reply = MarketManager::handle_open(b.world, *b.me, {{"npc_id", b.npc_id}});
    if (!readers::read_bool(reply, "success"))
      state.SkipWithError("open refused");
    benchmark::DoNotOptimize(MessagePackCodec::encode(Variant(std::move(reply))));
    times.stop();
  }
  times.report(state);
}
BENCHMARK(BM_MarketOpenAfterChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One whole request that changes the board, as the buyer waits for it: one unit bought from a
// sell offer (the seller offline), the group save on tmpfs and the reply.
void BM_MarketAcceptRequest(benchmark::State& state) {
  Log::set_sink([](Log::Level, std::string_view) {}); // sellers without a save: one line each
  MarketBench b(state.range(0));
  b.me->session->entity->gold = 1'000'000'000'000;
  const MarketRecord& board = b.world.market_state.record();
  std::size_t next = 0;
  IterationTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    const MarketOffer* offer = nullptr;
    for (; !offer; ++next) {
      const MarketOffer& o = board.offers[next % board.offers.size()];
      if (o.offer_type == M::OFFER_TYPE_SELL && o.owner_name != "Owner1" && o.remaining > 0)
        offer = &o;
    }
    const Dictionary request{{"offer_id", offer->offer_id}, {"quantity", 1}};
    state.ResumeTiming();
    times.start();
    Dictionary reply = MarketManager::handle_accept_offer(b.world, *b.me, request);
    if (!readers::read_bool(reply, "success"))
      state.SkipWithError("accept refused");
    benchmark::DoNotOptimize(MessagePackCodec::encode(Variant(std::move(reply))));
    times.stop();
  }
  times.report(state);
  Log::set_sink({});
}
BENCHMARK(BM_MarketAcceptRequest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What every request does before its own change: the sweep (nothing lapsed), the lookup of an
// offer, and the requester's own offers (as the manager finds them) and history; the refusal
// path of every request.
void BM_MarketRequestWork(benchmark::State& state) {
  MarketBench b(state.range(0));
  const std::int64_t last = b.world.market_state.record().next_offer_id - 1;
  IterationTimes times;
  for (auto _ : state) {
    times.start();
    Dictionary reply = MarketManager::handle_cancel_offer(b.world, *b.me, {{"offer_id", last}});
    benchmark::DoNotOptimize(reply);
    const std::vector<const MarketOffer*> own = b.world.market_state.offers_by_owner("Owner1");
    Array mine;
    mine.reserve(own.size());
    for (const MarketOffer* offer : own)
      mine.push_back(offer->to_dict());
    Array history =
        M::history_for(b.world.market_state.record(), "Owner1", MarketManager::HISTORY_SHOWN);
    benchmark::DoNotOptimize(mine);
    benchmark::DoNotOptimize(history);
    times.stop();
  }
  times.report(state);
}
BENCHMARK(BM_MarketRequestWork)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the first request after a change pays on top: the board's index built anew.
void BM_MarketIndexRebuild(benchmark::State& state) {
  MarketBench b(state.range(0));
  MarketIndex index;
  IterationTimes times;
  for (auto _ : state) {
    times.start();
    index.invalidate();
    benchmark::DoNotOptimize(index.any_lapsed(b.world.market_state.record(), 0.0));
    times.stop();
  }
  times.report(state);
}
BENCHMARK(BM_MarketIndexRebuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The save after one change of the board (on tmpfs: the work without the disk's flushes).
void BM_MarketSave(benchmark::State& state) {
  BenchStore store{BenchStore::Place::TMPFS};
  MarketRecord market = board(state.range(0), Clock::unix_seconds());
  std::int64_t turn = 0;
  IterationTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    change_one_offer(market, turn);
    state.ResumeTiming();
    times.start();
    if (!PersistenceService::save_market(market))
      state.SkipWithError("save failed");
    times.stop();
  }
  times.report(state);
}
BENCHMARK(BM_MarketSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The write alone: the market record, already encoded, written durably as a change writes it.
void BM_MarketRecordWrite(benchmark::State& state) {
  time_group_writes(state, PersistenceService::MARKET_TABLE, PersistenceService::MARKET_KEY,
                    board(state.range(0), Clock::unix_seconds()).to_dict());
}
BENCHMARK(BM_MarketRecordWrite)
    ->ArgNames({"offers", "tmpfs"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
