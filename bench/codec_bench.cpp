// Cost of encoding and decoding a world snapshot of 32 players and 500 monsters.
#include <benchmark/benchmark.h>

#include "shared/events/network_protocol.hpp"

namespace kasdor {
namespace {

// Measures the network codec on one fixed snapshot, built before timing starts. Players and
// monsters share five fields; a player adds seven more and a monster two, so the packet mixes two
// entry shapes. Encoding reports the packet size, while decoding reports its throughput from that
// size.
Dictionary entity_payload(std::int64_t id, bool player) {
  Dictionary d{{"entity_id", id},
               {"position", Vector2{static_cast<float>(id * 32 + 16), 400.5f}},
               {"hp", 87.0},
               {"max_hp", 120.0},
               {"map_id", "overworld"}};
  if (player) {
    d.set("name", "Player" + std::to_string(id));
    d.set("vocation", id % 4);
    d.set("outfit", -1);
    d.set("level", 12);
    d.set("combat_state", 0);
    d.set("guild_name", "");
    d.set("shield_color", Color{});
  } else {
    d.set("monster_type", "slime");
    d.set("speed", 40.0);
  }
  return d;
}

Dictionary snapshot() {
  Array players, monsters;
  for (int i = 0; i < 32; ++i)
    players.push_back(entity_payload(i + 1, true));
  // Monster ids run from 100 to 599, clear of the players' 1 to 32.
  for (int i = 0; i < 500; ++i)
    monsters.push_back(entity_payload(100 + i, false));
  return Dictionary{
      {"players", players}, {"monsters", monsters}, {"npcs", Array{}}, {"ground_items", Array{}}};
}

void BM_EncodeSnapshot(benchmark::State& state) {
  Dictionary payload = snapshot();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string packet = NetworkProtocol::encode(NetworkProtocol::WORLD_SNAPSHOT, payload);
    bytes = packet.size();
    // Keeps the compiler from dropping an encoding whose result is otherwise hardly used.
    benchmark::DoNotOptimize(packet);
  }
  state.counters["packet_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSnapshot);

void BM_DecodeSnapshot(benchmark::State& state) {
  // Encoded once outside the loop, so only decoding is timed and every pass reads the same bytes.
  std::string packet = NetworkProtocol::encode(NetworkProtocol::WORLD_SNAPSHOT, snapshot());
  for (auto _ : state) {
    Dictionary env = NetworkProtocol::decode(packet);
    benchmark::DoNotOptimize(env);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_DecodeSnapshot);

} // namespace
} // namespace kasdor
