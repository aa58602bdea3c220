// Guilds and rankings on the main loop: a ranking request over 10 000 stored characters (warm
// cache, and the rebuild every 30 s costs), one update of a 50-member guild with half of it
// offline, and the save of 1000 guilds with full logs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_store.hpp"
#include "platform/message_pack_codec.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/guild_manager.hpp"
#include "server/managers/ranking_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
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
  c->session->entity_id = world.entity_registry.register_entity(EntityType::PLAYER, c);
  world.connections.set(peer, c);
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
  Dictionary guilds = GuildSystem::default_state();
  Dictionary& guild =
      GuildSystem::create_guild(guilds, "The Warriors", "TWR", Color{}, "Here 0", 1);
  for (int i = 0; i < 25; ++i) {
    auto c = sign_in(world, "Here " + std::to_string(i), 2 + i);
    c->session->entity->guild_id = 1;
    if (i > 0)
      GuildSystem::add_member(guild, "Here " + std::to_string(i), GuildSystem::MEMBER, 1);
    GuildSystem::add_member(guild, "Away " + std::to_string(i), GuildSystem::MEMBER, 1);
  }
  world.guild_state = guilds;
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

void BM_SaveGuildsFullLogs(benchmark::State& state) {
  BenchStore store;
  Dictionary guilds = GuildSystem::default_state();
  for (int g = 0; g < state.range(0); ++g) {
    const std::string n = std::to_string(g);
    Dictionary& guild =
        GuildSystem::create_guild(guilds, "Guild " + n, "G" + n, Color{}, "Leader " + n, 1);
    for (int m = 0; m < 20; ++m)
      GuildSystem::add_member(guild, "Member " + n + " " + std::to_string(m), 1, 2);
    for (int l = 0; l < 500; ++l)
      GuildSystem::append_log(guild, GuildSystem::LOG_JOINED, "Member " + n, "", 3 + l);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (!PersistenceService::save_guilds(guilds))
      state.SkipWithError("save failed");
  }
  bytes = MessagePackCodec::encode(Variant(guilds)).size();
  state.counters["record_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveGuildsFullLogs)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
