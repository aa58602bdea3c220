// A password flood against the login server while a signed-in player pings the game server,
// both servers in one loop as in the all-in-one host. One client (then eight at once) sends
// wrong-password logins as fast as it can until 200 of them have been hashed (the sign-in
// limits are raised so that none is refused without hashing); the walker pings every 50 ms.
// Prints the walker's ping p50, p99 and max with the hashing on the worker pool and, beside
// it, with the hashing forced onto the main thread. Goal: every ping within 50 ms with the
// workers.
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
#include "platform/worker_pool.hpp"
#include "server/network/game_server.hpp"
#include "server/network/login_server.hpp"
#include "server/network/sign_in_throttle.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/account_system.hpp"
#include "tests/support/stored_character.hpp"

namespace kasdor {
namespace {

namespace fs = std::filesystem;
using P = NetworkProtocol;
using steady = std::chrono::steady_clock;

constexpr int HASHED_LOGINS = 200;

void flood(benchmark::State& state, std::size_t worker_threads) {
  const auto attackers_count = static_cast<std::size_t>(state.range(0));
  std::string pattern = (fs::temp_directory_path() / "kasdor-flood-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  const fs::path dir = pattern;
  DatabaseService::open(dir);
  AccountService::save_account(AccountSystem::create_account("victim", "secret123"));

  for (auto _ : state) {
    MapRegistry::instance();
    World world;
    world.start();
    Scheduler scheduler;
    GameServer game;
    // The attackers never sign in; the grace that would drop them is not what this measures.
    PeerAdmissionSettings patient;
    patient.grace_ms = 3'600'000;
    LoginServer login(LoginServer::Limits::from_environment(), patient);
    login.set_worker_pool(std::make_shared<WorkerPool>(worker_threads));
    SignInThrottleSettings unlimited;
    unlimited.pair_failures = unlimited.account_failures = unlimited.address_failures = 1'000'000;
    login.set_sign_in_throttle(std::make_shared<SignInThrottle>(unlimited));
    if (!game.start(world, 0, nullptr, "127.0.0.1") || !login.start(0, "127.0.0.1")) {
      state.SkipWithError("the servers could not listen");
      return;
    }
    EnetClient walker;
    std::vector<std::unique_ptr<EnetClient>> attackers;
    walker.connect("127.0.0.1", game.port());
    for (std::size_t i = 0; i < attackers_count; ++i) {
      attackers.push_back(std::make_unique<EnetClient>());
      attackers.back()->connect("127.0.0.1", login.port());
    }
    const std::string token = testing::store_character_and_issue_token("walker", "Walker");

    const auto begin = steady::now();
    auto next_tick = begin;
    auto next_frame = begin;
    double next_ping_ms = 0.0;
    bool signed_in = false;
    int hashed = 0, refused_at_once = 0, sent = 0;
    std::vector<double> pings;
    while (hashed < HASHED_LOGINS && ms_since(begin) < 120'000.0) {
      // The walker: sign in, then a ping every 50 ms.
      walker.poll();
      while (auto bytes = walker.take_packet()) {
        Dictionary env = P::decode(*bytes);
        if (env.get("type") == Variant(P::PING_RESULT)) {
          const double sent_at = env.get("payload").as_dictionary().get("client_time_ms").as_real();
          pings.push_back(ms_since(begin) - sent_at);
        }
      }
      if (walker.is_connected() && !signed_in) {
        walker.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", token}}));
        signed_in = true;
      } else if (signed_in && world.connections.size() == 1 && ms_since(begin) >= next_ping_ms) {
        walker.send(P::encode(P::PING_REQUEST, Dictionary{{"client_time_ms", ms_since(begin)}}));
        next_ping_ms += 50.0;
      }
      walker.flush();
      // The attackers: a few more wrong passwords every frame, whatever the answers.
      for (auto& attacker : attackers) {
        attacker->poll();
        while (auto bytes = attacker->take_packet()) {
          Dictionary env = P::decode(*bytes);
          const Variant reason = env.get("payload").as_dictionary().get("reason");
          hashed += reason == Variant("invalid_credentials") ? 1 : 0;
          refused_at_once += reason == Variant("rate_limited") ? 1 : 0;
        }
        if (attacker->is_connected() && signed_in) {
          for (int i = 0; i < 4; ++i) {
            attacker->send(P::encode(P::LOGIN_REQUEST,
                                     Dictionary{{"username", "victim"},
                                                {"password", "guess" + std::to_string(sent++)}}));
          }
          attacker->flush();
        }
      }
      // The server frame, as the host runs it.
      login.poll();
      while (steady::now() >= next_tick) {
        WorldTick::tick(world, scheduler, 0.1);
        next_tick += std::chrono::milliseconds(100);
      }
      game.poll();
      next_frame += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next_frame);
    }
    state.counters["ping_p50_ms"] = percentile(pings, 0.5);
    state.counters["ping_p99_ms"] = percentile(pings, 0.99);
    state.counters["ping_max_ms"] = percentile(pings, 1.0);
    state.counters["pings"] = static_cast<double>(pings.size());
    state.counters["logins_hashed"] = hashed;
    state.counters["logins_rate_limited"] = refused_at_once;
    state.counters["flood_s"] = ms_since(begin) / 1000.0;
    walker.close();
    for (auto& attacker : attackers)
      attacker->close();
    login.stop();
    game.stop();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void BM_PasswordFloodHashingOnWorkers(benchmark::State& state) {
  flood(state, WorkerPool::default_thread_count());
}
void BM_PasswordFloodHashingOnMainThread(benchmark::State& state) { flood(state, 0); }

// The argument is the number of attacking connections.
BENCHMARK(BM_PasswordFloodHashingOnWorkers)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("attackers")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_PasswordFloodHashingOnMainThread)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("attackers")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
} // namespace kasdor
