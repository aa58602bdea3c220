// One client frame that finds 2,000 packets waiting: every one decoded and dispatched to its
// signal, with the listeners a game screen has on the busiest ones. Goal: under 2 ms (Release).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

// Packets waiting as the ENet transport holds them: moved out one at a time.
class WaitingTransport : public ClientTransport {
public:
  explicit WaitingTransport(std::deque<std::string>* waiting) : _waiting(waiting) {}
  bool connect(std::string_view, std::uint16_t) override { return true; }
  Status status() const override { return Status::CONNECTED; }
  void poll() override {}
  std::size_t available_packet_count() const override { return _waiting->size(); }
  std::optional<std::string> take_packet() override {
    std::string p = std::move(_waiting->front());
    _waiting->pop_front();
    return p;
  }
  void send(std::string_view) override {}
  void close() override {}

private:
  std::deque<std::string>* _waiting;
};

// Steady play around a busy spot: steps, hits, attacks, state changes, a few spawns and pushes.
std::vector<std::string> waiting_packets(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::int64_t id = 100 + i % 300;
    Vector2 at{static_cast<float>(16 + (i % 40) * 32), static_cast<float>(16 + (i / 40) * 32)};
    switch (i % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
      out.push_back(
          P::encode(P::ENTITY_MOVED, {{"entity_id", id}, {"position", at}, {"duration", 0.25}}));
      break;
    case 4:
    case 5:
      out.push_back(
          P::encode(P::ENTITY_DAMAGED, {{"entity_id", id}, {"hp", 40.0}, {"max_hp", 120.0}}));
      break;
    case 6:
      out.push_back(
          P::encode(P::ENTITY_ATTACK, {{"attacker_id", id}, {"target_id", 7}, {"hit", true}}));
      break;
    case 7:
      out.push_back(P::encode(P::SPAWN_MONSTER, {{"entity_id", id},
                                                 {"species", "slime"},
                                                 {"position", at},
                                                 {"hp", 50.0},
                                                 {"max_hp", 50.0}}));
      break;
    case 8:
      out.push_back(P::encode(P::PLAYER_STATE_UPDATE, {{"entity_id", id}, {"combat_state", 1}}));
      break;
    default:
      out.push_back(P::encode(P::STATS_UPDATE, {{"hp", 80.0},
                                                {"max_hp", 120.0},
                                                {"mana", 30.0},
                                                {"max_mana", 30.0},
                                                {"level", 12},
                                                {"xp", 5400.0},
                                                {"max_xp", 6000.0},
                                                {"speed", 32.0}}));
      break;
    }
  }
  return out;
}

void BM_DrainOneFrame(benchmark::State& state) {
  const std::vector<std::string> packets = waiting_packets(static_cast<int>(state.range(0)));
  std::deque<std::string> waiting;
  auto client = std::make_shared<NetworkClient>(
      [&waiting] { return std::make_unique<WaitingTransport>(&waiting); },
      NetworkClient::LogHooks{[](std::string_view) {}, [](std::string_view) {}});
  client->connect_to_server("127.0.0.1", 9999);
  client->update(0.0); // the connected event
  std::int64_t seen = 0;
  double hp = 0;
  client->packet_received.connect([&seen](const std::string&) { ++seen; });
  client->entity_moved_received.connect([&seen](const Dictionary& d) { seen += d.size(); });
  client->entity_damaged_received.connect(
      [&hp](const Dictionary& d) { hp += d.get("hp").to_real(); });
  client->monster_spawned.connect([&seen](const Dictionary& d) { seen += d.size(); });
  client->stats_update_received.connect(
      [&hp](const Dictionary& d) { hp += d.get("max_hp").to_real(); });
  for (auto _ : state) {
    // Fresh packets for every frame, as the transport hands them over; only the frame is timed.
    waiting.assign(packets.begin(), packets.end());
    auto start = std::chrono::steady_clock::now();
    client->update(0.0);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    benchmark::DoNotOptimize(seen);
    benchmark::DoNotOptimize(hp);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrainOneFrame)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The decoding alone, for comparison: what the drain adds is the dispatch.
void BM_DecodeOnly(benchmark::State& state) {
  const std::vector<std::string> packets = waiting_packets(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& p : packets) {
      Dictionary d = P::decode(p);
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kasdor
