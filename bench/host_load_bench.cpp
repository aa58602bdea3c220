// Load on one game server: 32 real ENet clients sign in and walk for a minute (set
// KASDOR_LOAD_SECONDS for another length). Reports the world tick time and the server frame
// time (median and 99th percentile), the bytes the server sends per client per second and the
// requests dropped by the per-frame budget (none in normal play).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_stats.hpp"
#include "platform/enet_client.hpp"
#include "platform/rng.hpp"
#include "server/network/game_server.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/token_service.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;
using P = NetworkProtocol;
using steady = std::chrono::steady_clock;

// Runs the server and all its clients on one thread, over real connections on the loopback
// address. Each pass of the loop first serves the clients, then runs the world ticks that are due
// and polls the server, and then sleeps until the next frame. Only the server's part is clocked.
// The database is opened in a temporary directory before any character is stored, and that
// directory is removed at the end.
constexpr int CLIENTS = 32;

double micros_since(steady::time_point start) {
  return std::chrono::duration<double, std::micro>(steady::now() - start).count();
}

// The two letters keep the names distinct and free of digits: 0 gives Loaderaa, 25 gives Loaderza,
// 26 gives Loaderab and 31 gives Loaderfb. The returned token is what the client signs in with.
std::string make_character(int i) {
  const std::string account = "load_" + std::to_string(i);
  const std::string name = "Loader" + std::string(1, static_cast<char>('a' + i % 26)) +
                           std::string(1, static_cast<char>('a' + i / 26));
  return testing::store_character_and_issue_token(account, name);
}

void BM_ThirtyTwoClientsWalking(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "kasdor-load-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own buffer, and the pattern holds
  // the real directory name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  const fs::path dir = pattern;
  DatabaseService::open(dir);
  const char* seconds_text = std::getenv("KASDOR_LOAD_SECONDS");
  const double seconds = seconds_text != nullptr ? std::atof(seconds_text) : 60.0;

  for (auto _ : state) {
    MapRegistry::instance();
    World world;
    world.start();
    Scheduler scheduler;
    GameServer server;
    // Port 0 leaves the choice of a free port to the system; the clients ask the server for the
    // one it got.
    if (!server.start(world, 0, nullptr, "127.0.0.1")) {
      state.SkipWithError("the game server could not listen");
      return;
    }
    std::vector<std::unique_ptr<EnetClient>> clients;
    std::vector<std::string> tokens;
    for (int i = 0; i < CLIENTS; ++i) {
      tokens.push_back(make_character(i));
      clients.push_back(std::make_unique<EnetClient>());
      clients.back()->connect("127.0.0.1", server.port());
    }
    std::vector<bool> signed_in(CLIENTS, false);
    std::uint64_t bytes_received = 0;
    std::vector<double> tick_us;
    std::vector<double> frame_us;

    const auto begin = steady::now();
    auto next_tick = begin;
    auto next_frame = begin;
    int frame = 0;
    while (std::chrono::duration<double>(steady::now() - begin).count() < seconds) {
      // The clients: sign in once connected, then walk to a random nearby tile now and then.
      for (int i = 0; i < CLIENTS; ++i) {
        EnetClient& c = *clients[i];
        c.poll();
        // Empties the queue on each pass. Only the packet contents are counted, not what the
        // transport adds around them.
        while (auto bytes = c.take_packet())
          bytes_received += bytes->size();
        if (!c.is_connected())
          continue;
        if (!signed_in[i]) {
          c.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", tokens[i]}}));
          // Set when the request is sent, not when it is answered, so each client asks once and
          // may send moves before the reply arrives.
          signed_in[i] = true;
        } else if ((frame + i * 7) % 120 == 0) {
          // Each client gets here once in 120 frames, about every two seconds. The offset of 7
          // frames per client spreads the moves: client 0 is due at frame 120, client 1 at 113 and
          // client 31 at 23, and no two share a frame.
          Vector2i tile{static_cast<int>(Rng::randi_range(-8, 8)),
                        static_cast<int>(Rng::randi_range(-8, 8))};
          c.send(P::encode(P::MOVE_REQUEST, Dictionary{{"target_position",
                                                        MovementSystem::tile_to_world_center(tile)},
                                                       {"seq", 0}}));
        }
        c.flush();
      }
      // The server frame: ticks owed, then the game server's step.
      const auto frame_start = steady::now();
      // Catches up after a slow frame: if 250 ms have passed since the last due time, the ticks
      // owed run back to back. The due time grows by a fixed 100 ms, matching the 0.1 s handed to
      // the tick, so lateness does not add up.
      while (steady::now() >= next_tick) {
        const auto tick_start = steady::now();
        WorldTick::tick(world, scheduler, 0.1);
        tick_us.push_back(micros_since(tick_start));
        next_tick += std::chrono::milliseconds(100);
      }
      server.poll();
      // Includes any ticks run in this frame, but not the clients' work, which was done before the
      // clock started.
      frame_us.push_back(micros_since(frame_start));
      ++frame;
      next_frame += std::chrono::microseconds(16667);
      // Frames aim at fixed times 16.667 ms apart. After an overrun the time has already passed,
      // so the call returns at once until the loop has caught up.
      std::this_thread::sleep_until(next_frame);
    }
    const double elapsed = std::chrono::duration<double>(steady::now() - begin).count();
    // Shows whether the load was really there: fewer than 32 means the other figures describe a
    // lighter server.
    state.counters["players_online"] = static_cast<double>(world.connections.size());
    state.counters["tick_median_us"] = percentile(tick_us, 0.5);
    state.counters["tick_p99_us"] = percentile(tick_us, 0.99);
    state.counters["frame_median_us"] = percentile(frame_us, 0.5);
    state.counters["frame_p99_us"] = percentile(frame_us, 0.99);
    state.counters["bytes_per_client_per_s"] =
        static_cast<double>(bytes_received) / CLIENTS / elapsed;
    // Normal play must never meet the per-frame request budget.
    state.counters["requests_dropped"] = static_cast<double>(server.dropped_requests());
    for (auto& c : clients)
      c->close();
    server.stop();
  }
  std::error_code ec;
  // With the error code, a failed removal is ignored instead of throwing.
  fs::remove_all(dir, ec);
}
// The thread sleeps for much of each frame, so processor time would understate the length of the
// run. One iteration is already a full run.
BENCHMARK(BM_ThirtyTwoClientsWalking)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace kasdor
