// A character-selection flood against a real kasdor-host process: 16 walkers (stored characters
// with hand-off tokens) walk and ping the game server every 50 ms; after 5 s of calm, 4
// connections that share one login session send "select_character_request" as fast as they
// can for 30 s. Each select authenticates from the store and issues a hand-off token.
// Prints the walkers' ping p50, p99 and max before and during the flood, how many selects
// were answered, and how many hand-off records the store holds at the end. Goal: ping p99
// under 50 ms during the flood.
//
// The store goes under TMPDIR (TMPDIR=/dev/shm leaves the disk's flushes out).
// KASDOR_FLOOD_HOST runs another build of the host.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_host.hpp"
#include "bench/bench_stats.hpp"
#include "bench/bench_walkers.hpp"
#include "platform/enet_client.hpp"
#include "server/services/database_service.hpp"
#include "server/services/login_session_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;
using P = NetworkProtocol;
using steady = std::chrono::steady_clock;

constexpr int WALKERS = 16;
constexpr int FLOODERS = 4;
constexpr double CALM_MS = 5'000.0;
constexpr double FLOOD_MS = 30'000.0;
// Requests each flooder puts on its link per round of the loop (about a millisecond).
constexpr int SENT_PER_ROUND = 4;

std::size_t files_in(const fs::path& dir) {
  std::error_code ec;
  std::size_t n = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    n += it->path().extension() == ".bin" ? 1 : 0;
  return n;
}

void BM_SelectFloodWithOneLoginSession(benchmark::State& state) {
  for (auto _ : state) {
    BenchHost host("kasdor-select");
    BenchWalkers walkers(WALKERS);
    // The flooders' account, its character and its login session, stored before the start.
    testing::store_character_and_issue_token("google_flood", "Flooder");
    const std::string session = LoginSessionService::issue("google_flood");
    const fs::path sessions_dir =
        DatabaseService::root() / std::string(TokenService::SESSIONS_TABLE);
    if (!host.start("KASDOR_FLOOD_HOST")) {
      state.SkipWithError("the host did not start");
      return;
    }
    const int login_port = host.login_port, game_port = host.game_port;
    walkers.connect(static_cast<std::uint16_t>(game_port));
    std::vector<std::unique_ptr<EnetClient>> flooders;
    for (int i = 0; i < FLOODERS; ++i) {
      flooders.push_back(std::make_unique<EnetClient>());
      flooders.back()->connect("127.0.0.1", static_cast<std::uint16_t>(login_port));
    }
    const std::string select = P::encode(
        P::SELECT_CHARACTER_REQUEST, Dictionary{{"session_token", session},
                                                {"character_name", std::string("Flooder")},
                                                {"client_version", GameVersionConfig::current()}});

    const steady::time_point begin = steady::now();
    double ready_at = -1.0;
    int answered = 0, refused = 0;
    std::vector<BenchWalkers::Ping> pings;
    while (true) {
      const double now = ms_since(begin);
      host.process().drain();
      walkers.round(now, ready_at >= 0.0, pings);
      if (ready_at < 0.0) {
        if (walkers.all_in_game()) {
          ready_at = now;
          walkers.start_walking(now);
        } else if (now > 30'000.0) {
          state.SkipWithError("the walkers could not sign in");
          return;
        }
      }
      const bool flooding =
          ready_at >= 0.0 && now >= ready_at + CALM_MS && now < ready_at + CALM_MS + FLOOD_MS;
      for (auto& f : flooders) {
        f->poll();
        while (auto bytes = f->take_packet()) {
          Dictionary env = P::decode(*bytes);
          if (env.get("type") != Variant(P::SELECT_CHARACTER_RESULT))
            continue;
          const bool ok = env.get("payload").as_dictionary().get("ok") == Variant(true);
          answered += ok ? 1 : 0;
          refused += ok ? 0 : 1;
        }
        if (flooding && f->is_connected()) {
          for (int i = 0; i < SENT_PER_ROUND; ++i)
            f->send(select);
        }
        f->flush();
      }
      if (ready_at >= 0.0 && now >= ready_at + CALM_MS + FLOOD_MS + 1'000.0)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<double> before, during;
    for (const BenchWalkers::Ping& p : pings) {
      if (p.sent_ms >= ready_at && p.sent_ms < ready_at + CALM_MS)
        before.push_back(p.rtt_ms);
      else if (p.sent_ms >= ready_at + CALM_MS && p.sent_ms < ready_at + CALM_MS + FLOOD_MS)
        during.push_back(p.rtt_ms);
    }
    state.counters["before_p99_ms"] = percentile(before, 0.99);
    state.counters["ping_p50_ms"] = percentile(during, 0.5);
    state.counters["ping_p99_ms"] = percentile(during, 0.99);
    state.counters["ping_max_ms"] = percentile(during, 1.0);
    state.counters["pings"] = static_cast<double>(during.size());
    state.counters["selects_ok"] = answered;
    state.counters["selects_refused"] = refused;
    state.counters["token_files"] = static_cast<double>(files_in(sessions_dir));
    for (auto& f : flooders)
      f->close();
    walkers.close();
    host.stop();
  }
}
BENCHMARK(BM_SelectFloodWithOneLoginSession)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
} // namespace kasdor
