// The game server's per-frame request budget under a flood: one signed-in client sends 4,096
// "move_request" to far targets in one frame, once a second for 10 seconds, while a second
// client pings every 50 ms. Prints that client's ping p50, p99 and max and the requests
// dropped. Goal: ping p99 under 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_stats.hpp"
#include "platform/enet_client.hpp"
#include "server/network/game_server.hpp"
#include "server/services/database_service.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;
using P = NetworkProtocol;
using steady = std::chrono::steady_clock;

// Runs the server, the world tick and both clients on one thread over loopback, in a loop paced at
// about 60 passes a second. A pass reads what the clients received, sends what is due, runs the
// world ticks that are due and then polls the server once. A reply is therefore read on a later
// pass at the earliest, so a ping includes that wait as well as the server's work. The store is
// opened before the loop because the characters and tokens are written to it.
constexpr int FLOOD_REQUESTS = 4096;

void BM_MoveFloodAgainstTheRequestBudget(benchmark::State& state) {
  // mkdtemp overwrites the six X's in place, so the path has to be a mutable string.
  std::string pattern = (fs::temp_directory_path() / "kasdor-budget-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  const fs::path dir = pattern;
  DatabaseService::open(dir);
  for (auto _ : state) {
    MapRegistry::instance();
    World world;
    world.start();
    Scheduler scheduler;
    GameServer server;
    if (!server.start(world, 0, nullptr, "127.0.0.1")) {
      state.SkipWithError("the game server could not listen");
      return;
    }
    EnetClient walker, flooder;
    walker.connect("127.0.0.1", server.port());
    flooder.connect("127.0.0.1", server.port());
    const std::string walker_token = testing::store_character_and_issue_token("walker", "Walker");
    const std::string flooder_token =
        testing::store_character_and_issue_token("flooder", "Flooder");
    // These mean that the token was sent, not that the server accepted it; both_in below checks
    // that.
    bool walker_in = false, flooder_in = false;
    std::vector<double> pings;
    const auto begin = steady::now();
    auto next_tick = begin;
    auto next_frame = begin;
    double next_ping_ms = 0.0, next_flood_ms = 1000.0;
    int floods = 0;
    // The tenth flood moves next_flood_ms on once more, so the loop runs about another second to
    // collect late pings.
    while (floods < 10 || ms_since(begin) < next_flood_ms) {
      walker.poll();
      while (auto bytes = walker.take_packet()) {
        Dictionary env = P::decode(*bytes);
        if (env.get("type") == Variant(P::PING_RESULT)) {
          // The request carried its own send time, so no list of pending pings is needed: sent at
          // 200 and read at 233 gives 33 ms.
          pings.push_back(ms_since(begin) -
                          env.get("payload").as_dictionary().get("client_time_ms").as_real());
        }
      }
      flooder.poll();
      // The flooder's replies are taken and dropped so that they do not pile up in the client.
      while (flooder.take_packet()) {
      }
      if (walker.is_connected() && !walker_in) {
        walker.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", walker_token}}));
        walker_in = true;
      }
      if (flooder.is_connected() && !flooder_in) {
        flooder.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", flooder_token}}));
        flooder_in = true;
      }
      const bool both_in = world.connections.size() == 2;
      if (both_in && ms_since(begin) >= next_ping_ms) {
        walker.send(P::encode(P::PING_REQUEST, Dictionary{{"client_time_ms", ms_since(begin)}}));
        // Advances from the due time, not from now, so late passes do not lower the average rate.
        next_ping_ms += 50.0;
      }
      if (both_in && floods < 10 && ms_since(begin) >= next_flood_ms) {
        for (int i = 0; i < FLOOD_REQUESTS; ++i) {
          // Each request names a different tile: i = 10 gives (5010, -5010).
          const Vector2i far{5000 + i, -5000 - i};
          flooder.send(
              P::encode(P::MOVE_REQUEST,
                        Dictionary{{"target_position", MovementSystem::tile_to_world_center(far)},
                                   {"seq", i}}));
        }
        ++floods;
        next_flood_ms += 1000.0;
      }
      walker.flush();
      flooder.flush();
      // Catches up after a slow pass: one that ends 250 ms late runs the missed ticks back to
      // back, each still with a 0.1 s step.
      while (steady::now() >= next_tick) {
        WorldTick::tick(world, scheduler, 0.1);
        next_tick += std::chrono::milliseconds(100);
      }
      server.poll();
      // The deadline is absolute, so after an overrun the sleep returns at once until the loop is
      // back on schedule.
      next_frame += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next_frame);
    }
    state.counters["ping_p50_ms"] = percentile(pings, 0.5);
    state.counters["ping_p99_ms"] = percentile(pings, 0.99);
    state.counters["ping_max_ms"] = percentile(pings, 1.0);
    state.counters["pings"] = static_cast<double>(pings.size());
    state.counters["requests_dropped"] = static_cast<double>(server.dropped_requests());
    walker.close();
    flooder.close();
    server.stop();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
// One iteration already holds all ten floods, and real time is used because the sleeps take no CPU
// time.
BENCHMARK(BM_MoveFloodAgainstTheRequestBudget)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
} // namespace kasdor
