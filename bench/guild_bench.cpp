// Guilds and rankings on the main loop: a ranking request over 10 000 stored characters (warm
// cache, and the rebuild every 30 s costs), one update of a 50-member guild with half of it
// offline, and one guild change at 1000 guilds with full logs (the whole request, the encoding
// of the record alone and its durable write alone). Goals (Release): the change under 100 ms with
// its write, the encoding alone under 10 ms: only the changed guild is encoded anew.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_stats.hpp"
#include "bench/bench_store.hpp"
#include "platform/message_pack_codec.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/guild_manager.hpp"
#include "server/managers/ranking_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/guild_board.hpp"
#include "server/world/world.hpp"
#include "shared/systems/guild_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// Plain writes: the atomic save's flush would make the setup take minutes on disk.
void fill_players(int count, const std::string& prefix) {
  const fs::path table = DatabaseService::root() / std::string(PersistenceService::PLAYERS_TABLE);
  fs::create_directories(table);
  for (int i = 0; i < count; ++i) {
    PlayerEntity p;
    p.level = 1 + i % 300;
    p.pvp_kills_total = i % 97;
    StatCalculator::recalculate(p);
    const std::string bytes =
        MessagePackCodec::encode(Variant(PersistenceService::player_record(p)));
    std::ofstream(table / (prefix + std::to_string(i) + ".bin"), std::ios::binary) << bytes;
  }
}

std::shared_ptr<ClientConnection> sign_in(World& world, const std::string& name, int peer) {
  auto c = std::make_shared<ClientConnection>();
  c->peer_id = peer;
  c->session = std::make_shared<PlayerSession>(peer, name);
  c->session->entity = std::make_shared<PlayerEntity>();
  if (!world.get_map_instance(World::DEFAULT_FLOOR_ID))
    world.add_map_instance(World::DEFAULT_FLOOR_ID);
  world.add_player(c);
  return c;
}

void BM_RankingRequestWarm(benchmark::State& state) {
  BenchStore store;
  fill_players(static_cast<int>(state.range(0)), "Player ");
  World world;
  auto asker = sign_in(world, "Asker", 2);
  RankingManager::clear_cache();
  RankingManager::handle_request(world, *asker, {}); // builds the cache
  std::size_t rows = 0;
  for (auto _ : state) {
    Dictionary reply = RankingManager::handle_request(world, *asker, {});
    rows = readers::read_array(reply, "players").size();
    benchmark::DoNotOptimize(reply);
  }
  state.counters["rows"] = static_cast<double>(rows);
  RankingManager::clear_cache();
}
BENCHMARK(BM_RankingRequestWarm)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RankingRequestColdRebuild(benchmark::State& state) {
  BenchStore store;
  fill_players(static_cast<int>(state.range(0)), "Player ");
  World world;
  auto asker = sign_in(world, "Asker", 2);
  for (auto _ : state) {
    RankingManager::clear_cache();
    benchmark::DoNotOptimize(RankingManager::handle_request(world, *asker, {}));
  }
  RankingManager::clear_cache();
}
BENCHMARK(BM_RankingRequestColdRebuild)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GuildUpdateFiftyMembersHalfOffline(benchmark::State& state) {
  BenchStore store;
  fill_players(25, "Away ");
  World world;
  GuildsRecord guilds = GuildSystem::default_state();
  GuildEntry& guild =
      GuildSystem::create_guild(guilds, "The Warriors", "TWR", Color{}, "Here 0", 1);
  for (int i = 0; i < 25; ++i) {
    auto c = sign_in(world, "Here " + std::to_string(i), 2 + i);
    c->session->entity->guild_id = 1;
    if (i > 0)
      GuildSystem::add_member(guild, "Here " + std::to_string(i), GuildSystem::MEMBER, 1);
    GuildSystem::add_member(guild, "Away " + std::to_string(i), GuildSystem::MEMBER, 1);
  }
  world.guild_state.replace(guilds);
  std::size_t bytes = 0;
  for (auto _ : state) {
    world.outbound_events.clear();
    GuildManager::update_online_members(world, 1);
    bytes = MessagePackCodec::encode(Variant(world.outbound_events.front().payload())).size();
  }
  state.counters["pushes"] = static_cast<double>(world.outbound_events.size());
  state.counters["bytes_per_push"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GuildUpdateFiftyMembersHalfOffline)->Unit(benchmark::kMillisecond);

// 1000 guilds of 20 members each with a full log: the 35.5 MB record of the figures.
GuildsRecord full_guilds(std::int64_t count) {
  GuildsRecord guilds = GuildSystem::default_state();
  for (std::int64_t g = 0; g < count; ++g) {
    const std::string n = std::to_string(g);
    GuildEntry& guild =
        GuildSystem::create_guild(guilds, "Guild " + n, "G" + n, Color{}, "Leader " + n, 1);
    for (int m = 0; m < 20; ++m)
      GuildSystem::add_member(guild, "Member " + n + " " + std::to_string(m), 1, 2);
    for (int l = 0; l < 500; ++l)
      GuildSystem::append_log(guild, GuildSystem::LOG_JOINED, "Member " + n, "", 3 + l);
  }
  return guilds;
}

// One guild change at 1000 guilds with full logs, as a player makes it: the leader of one guild
// promotes or demotes a member (a rank and a log line), and the request writes the whole guilds
// record, durably, before it answers. On the disk, flushes included. One change goes first, as
// the requests of a running server have gone before.
void BM_GuildChangeFullLogs(benchmark::State& state) {
  BenchStore store;
  World world;
  world.guild_state.replace(full_guilds(state.range(0)));
  auto leader = sign_in(world, "Leader 0", 2);
  leader->session->entity->guild_id = 1;
  leader->session->entity->guild_rank = GuildSystem::LEADER;
  const Dictionary target{{"target_name", "Member 0 0"}};
  // The first change after a start encodes every guild once; the figures follow the others.
  IterationTimes first;
  first.start();
  GuildManager::handle_promote(world, *leader, target);
  first.stop();
  state.counters["first_change_ms"] = first.ms.front();
  IterationTimes times;
  bool promote = false;
  for (auto _ : state) {
    times.start();
    Dictionary reply = promote ? GuildManager::handle_promote(world, *leader, target)
                               : GuildManager::handle_demote(world, *leader, target);
    times.stop();
    if (!readers::read_bool(reply, "ok"))
      state.SkipWithError("change refused");
    promote = !promote;
    world.outbound_events.clear();
  }
  times.report(state);
  state.counters["record_bytes"] = static_cast<double>(
      fs::file_size(DatabaseService::root() / std::string(PersistenceService::GUILDS_TABLE) /
                    (std::string(PersistenceService::GUILDS_KEY) + ".bin")));
}
BENCHMARK(BM_GuildChangeFullLogs)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond);

// The encoding alone: the bytes of the guilds record after one guild changed, no store. The
// other guilds' bytes are kept from the change before, as they are between two requests.
void BM_GuildsRecordEncodeAfterChange(benchmark::State& state) {
  GuildBoard guilds;
  guilds.replace(full_guilds(state.range(0)));
  {
    GuildBoard::Edit first = guilds.edit();
    guilds.stored_record(first);
  }
  IterationTimes times;
  std::string encoded; // kept from one save to the next, as the store keeps its buffer
  double now = 10'000;
  for (auto _ : state) {
    state.PauseTiming();
    GuildBoard::Edit change = guilds.edit();
    GuildSystem::append_log(*change.guild(1), GuildSystem::LOG_PROMOTED, "Leader 0", "Member 0 0",
                            now++);
    state.ResumeTiming();
    times.start();
    encoded.clear();
    MessagePackCodec::encode_into(
        encoded, PersistenceService::guilds_write(guilds.stored_record(change)).record);
    times.stop();
    state.PauseTiming();
    guilds.apply(std::move(change));
    state.ResumeTiming();
  }
  times.report(state);
  state.counters["record_bytes"] = static_cast<double>(encoded.size());
}
BENCHMARK(BM_GuildsRecordEncodeAfterChange)->Arg(1000)->Unit(benchmark::kMillisecond);

// The write alone: the guilds record, already encoded, written durably as a change writes it.
void BM_GuildsRecordWrite(benchmark::State& state) {
  time_group_writes(state, PersistenceService::GUILDS_TABLE, PersistenceService::GUILDS_KEY,
                    full_guilds(state.range(0)).to_dict());
}
BENCHMARK(BM_GuildsRecordWrite)
    ->ArgNames({"guilds", "tmpfs"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
