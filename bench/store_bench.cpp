// Cost of the record store on the main loop: one character saved and loaded, and the name list
// over a store of 10 000 characters.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_store.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;

// Builds the same character on every call, so the save, load and list benchmarks work on records
// of equal content. The stats are recalculated last, once level, vocation and equipment are in
// place.
PlayerEntity played_character() {
  PlayerEntity p;
  p.level = 35;
  p.vocation = 1;
  p.xp = 1234.5;
  p.gold = 98765;
  for (int i = 0; i < 20; ++i) {
    // Quantities run from 1 to 20, so Item 0 has 1 and Item 19 has 20.
    p.items.push_back(Dictionary{{"name", "Item " + std::to_string(i)}, {"quantity", i + 1}});
  }
  p.equipment.set("weapon", Dictionary{{"name", "Spike Sword"},
                                       {"quantity", 1},
                                       {"slot", "weapon"},
                                       {"weapon_type", "sword"},
                                       {"attack", 10}});
  for (int q = 0; q < 10; ++q) {
    p.quests.set("quest_" + std::to_string(q),
                 Dictionary{{"state", "in_progress"}, {"progress", Array{q, 0, 1}}});
  }
  StatCalculator::recalculate(p);
  return p;
}

void BM_SavePlayer(benchmark::State& state) {
  BenchStore store;
  PlayerEntity p = played_character();
  for (auto _ : state) {
    // The name stays the same, so passes after the first save over an existing character instead
    // of adding new ones.
    benchmark::DoNotOptimize(PersistenceService::save_player(p, "Bench Player"));
  }
}
BENCHMARK(BM_SavePlayer)->Unit(benchmark::kMicrosecond);

void BM_LoadPlayer(benchmark::State& state) {
  BenchStore store;
  // Saved once outside the loop, so that only loading is timed.
  PersistenceService::save_player(played_character(), "Bench Player");
  for (auto _ : state) {
    benchmark::DoNotOptimize(PersistenceService::load_player("Bench Player"));
  }
}
BENCHMARK(BM_LoadPlayer)->Unit(benchmark::kMicrosecond);

void BM_ListPlayerNames(benchmark::State& state) {
  BenchStore store;
  // Filled with plain writes: the atomic save's flush would make the setup take minutes on disk.
  const std::string bytes =
      MessagePackCodec::encode(Variant(PersistenceService::player_record(played_character())));
  // The files must lie where the service looks for them, one per character and named after it,
  // such as "Player 0.bin". All hold the same bytes, encoded once.
  const fs::path table = DatabaseService::root() / std::string(PersistenceService::PLAYERS_TABLE);
  fs::create_directories(table);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    // The temporary stream is closed at the end of the statement, so each file is written out
    // before the listing starts.
    std::ofstream(table / ("Player " + std::to_string(i) + ".bin"), std::ios::binary) << bytes;
  }
  for (auto _ : state) {
    std::vector<std::string> names = PersistenceService::list_player_names();
    // Guards against timing a listing that missed the files or picked up others.
    if (static_cast<int>(names.size()) != count)
      state.SkipWithError("wrong number of names");
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_ListPlayerNames)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
