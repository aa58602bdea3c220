// The first sign-in storm after a start, against a real kasdor-host process started afresh for
// the run: 16 walkers (stored characters with hand-off tokens, so the host has hashed no password
// before the first wave) walk and ping every 50 ms; then three waves, 15 s apart, of 32
// newcomers that each register, log in, create a character, select it and enter the game, all at
// once, then leave. Prints per wave the newcomers' sign-in time (median and slowest), how many
// failed, and the walkers' ping p99 and max in the 5 s before the wave and during it (from its
// start until a second after its last newcomer is in and has left). Goal: ping p99 under 50 ms
// during every wave, the first included.
//
// The store goes under TMPDIR. Every record is flushed to disk on the main loop, so on a machine
// whose disk is busy with other work those flushes alone can exceed the goal; TMPDIR=/dev/shm
// leaves them out and shows the rest. KASDOR_STORM_TRACE=1 also lists every slow ping and the
// host's output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_host.hpp"
#include "bench/bench_stats.hpp"
#include "bench/bench_walkers.hpp"
#include "platform/enet_client.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using steady = std::chrono::steady_clock;

constexpr int WALKERS = 16;
constexpr int NEWCOMERS = 32;
constexpr int WAVES = 3;
constexpr double FIRST_WAVE_MS = 5'000.0;
constexpr double WAVE_GAP_MS = 15'000.0;
// A newcomer still not in by then has failed.
constexpr double WAVE_TIMEOUT_MS = 12'000.0;
// The last newcomers' leaving still belongs to their wave.
constexpr double WAVE_TAIL_MS = 1'000.0;
constexpr const char* PASSWORD = "storm-password";

Dictionary payload_of(const std::string& bytes, std::string& type) {
  Dictionary env = P::decode(bytes);
  type = env.get("type").as_string();
  return env.get("payload").as_dictionary();
}

bool ok(const Dictionary& payload) { return payload.get("ok") == Variant(true); }

// One newcomer's way in: each step waits for the previous answer.
struct Newcomer {
  enum class Stage { REGISTER, LOGIN, CREATE, SELECT, ENTER, IN, FAILED };
  std::string username;
  std::string character;
  EnetClient login;
  EnetClient game;
  Stage stage = Stage::REGISTER;
  bool asked = false;
  std::string token;
  double done_ms = 0.0;
};

std::string character_name(int wave, int i) {
  // Letters only, no letter three times in a row.
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz";
  std::string name = "Nova";
  name += static_cast<char>('b' + wave);
  name += LETTERS[i % 26];
  if (i >= 26)
    name += 'z';
  return name;
}

Dictionary credentials(const Newcomer& n) {
  return Dictionary{{"username", n.username},
                    {"password", std::string(PASSWORD)},
                    {"client_version", GameVersionConfig::current()}};
}

void advance(Newcomer& n, std::uint16_t game_port, double now_ms) {
  using S = Newcomer::Stage;
  if (n.stage == S::IN || n.stage == S::FAILED)
    return;
  EnetClient& link = n.stage == S::ENTER ? n.game : n.login;
  link.poll();
  while (auto bytes = link.take_packet()) {
    std::string type;
    Dictionary payload = payload_of(*bytes, type);
    if (!n.asked)
      continue;
    const bool answered = (n.stage == S::REGISTER && type == P::REGISTER_RESULT) ||
                          (n.stage == S::LOGIN && type == P::LOGIN_RESULT) ||
                          (n.stage == S::CREATE && type == P::CREATE_CHARACTER_RESULT) ||
                          (n.stage == S::SELECT && type == P::SELECT_CHARACTER_RESULT) ||
                          (n.stage == S::ENTER && type == P::AUTH_RESULT);
    if (!answered)
      continue;
    n.asked = false;
    if (!ok(payload)) {
      n.stage = S::FAILED;
      return;
    }
    switch (n.stage) {
    case S::REGISTER:
      n.stage = S::LOGIN;
      break;
    case S::LOGIN:
      n.stage = S::CREATE;
      break;
    case S::CREATE:
      n.stage = S::SELECT;
      break;
    case S::SELECT:
      n.token = payload.get("token").as_string();
      n.login.disconnect_now();
      n.login.close();
      n.game.connect("127.0.0.1", game_port);
      n.stage = S::ENTER;
      return;
    case S::ENTER:
      // In: the newcomer leaves at once, so that every wave finds room on the game server.
      n.done_ms = now_ms;
      n.game.disconnect_now();
      n.game.close();
      n.stage = S::IN;
      return;
    default:
      return;
    }
  }
  if (n.asked || !link.is_connected()) {
    if (link.state() == EnetClient::State::DISCONNECTED && n.stage != S::REGISTER)
      n.stage = S::FAILED;
    return;
  }
  Dictionary request = credentials(n);
  switch (n.stage) {
  case S::REGISTER:
    link.send(P::encode(P::REGISTER_REQUEST, request));
    break;
  case S::LOGIN:
    link.send(P::encode(P::LOGIN_REQUEST, request));
    break;
  case S::CREATE:
    request.set("character_name", n.character);
    request.set("vocation", 0);
    link.send(P::encode(P::CREATE_CHARACTER_REQUEST, request));
    break;
  case S::SELECT:
    request.set("character_name", n.character);
    link.send(P::encode(P::SELECT_CHARACTER_REQUEST, request));
    break;
  case S::ENTER:
    link.send(P::encode(P::AUTH_REQUEST, Dictionary{{"token", n.token}}));
    break;
  default:
    return;
  }
  n.asked = true;
  link.flush();
}

void BM_FirstSignInStormOnAFreshHost(benchmark::State& state) {
  for (auto _ : state) {
    BenchHost host("kasdor-storm");
    // The walkers' characters and hand-off tokens, stored before the host starts.
    BenchWalkers walkers(WALKERS);
    // KASDOR_STORM_HOST runs another build of the host (an older one, or one under a tracer).
    if (!host.start("KASDOR_STORM_HOST")) {
      state.SkipWithError("the host did not start");
      return;
    }
    const int login_port = host.login_port, game_port = host.game_port;
    walkers.connect(static_cast<std::uint16_t>(game_port));

    std::vector<BenchWalkers::Ping> pings;
    std::array<double, WAVES> wave_start{};
    std::array<double, WAVES> wave_end{};
    std::array<std::vector<double>, WAVES> signin_ms;
    std::array<int, WAVES> failed{};
    std::vector<std::unique_ptr<Newcomer>> wave;
    int next_wave = 0;
    int current = -1;
    bool walkers_ready = false;
    steady::time_point begin = steady::now();
    double ready_at_ms = 0.0;
    while (true) {
      const double now = ms_since(begin);
      host.process().drain();
      // Walkers: sign in, then a ping and a step every 50 ms.
      walkers.round(now, walkers_ready, pings);
      if (!walkers_ready) {
        if (walkers.all_in_game()) {
          walkers_ready = true;
          ready_at_ms = now;
          walkers.start_walking(now);
        } else if (now > 30'000.0) {
          state.SkipWithError("the walkers could not sign in");
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const double since_ready = now - ready_at_ms;
      // A wave: 32 newcomers at once.
      if (current < 0 && next_wave < WAVES &&
          since_ready >= FIRST_WAVE_MS + WAVE_GAP_MS * next_wave) {
        current = next_wave++;
        wave_start[current] = now;
        wave.clear();
        for (int i = 0; i < NEWCOMERS; ++i) {
          auto n = std::make_unique<Newcomer>();
          n->username = "storm" + std::to_string(current) + "_" + std::to_string(i);
          n->character = character_name(current, i);
          n->login.connect("127.0.0.1", static_cast<std::uint16_t>(login_port));
          wave.push_back(std::move(n));
        }
      }
      if (current >= 0) {
        int open = 0;
        for (auto& n : wave) {
          advance(*n, static_cast<std::uint16_t>(game_port), now);
          open += n->stage != Newcomer::Stage::IN && n->stage != Newcomer::Stage::FAILED ? 1 : 0;
        }
        if (open == 0 || now - wave_start[current] > WAVE_TIMEOUT_MS) {
          wave_end[current] = now;
          for (auto& n : wave) {
            if (n->stage == Newcomer::Stage::IN)
              signin_ms[current].push_back(n->done_ms - wave_start[current]);
            else
              ++failed[current];
          }
          current = -1;
        }
      }
      if (current < 0 && next_wave == WAVES && now > wave_end[WAVES - 1] + 2'000.0)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    for (int w = 0; w < WAVES; ++w) {
      std::vector<double> before, during;
      for (const BenchWalkers::Ping& p : pings) {
        if (p.sent_ms >= wave_start[w] - 5'000.0 && p.sent_ms < wave_start[w])
          before.push_back(p.rtt_ms);
        else if (p.sent_ms >= wave_start[w] && p.sent_ms <= wave_end[w] + WAVE_TAIL_MS)
          during.push_back(p.rtt_ms);
      }
      const std::string k = "w" + std::to_string(w + 1) + "_";
      state.counters[k + "signin_med_s"] = percentile(signin_ms[w], 0.5) / 1000.0;
      state.counters[k + "signin_max_s"] = percentile(signin_ms[w], 1.0) / 1000.0;
      state.counters[k + "failed"] = failed[w];
      state.counters[k + "before_p99_ms"] = percentile(before, 0.99);
      state.counters[k + "before_max_ms"] = percentile(before, 1.0);
      state.counters[k + "ping_p99_ms"] = percentile(during, 0.99);
      state.counters[k + "ping_max_ms"] = percentile(during, 1.0);
      state.counters[k + "pings"] = static_cast<double>(during.size());
      if (std::getenv("KASDOR_STORM_TRACE") != nullptr) {
        for (const BenchWalkers::Ping& p : pings)
          if (p.sent_ms >= wave_start[w] && p.sent_ms <= wave_end[w] + WAVE_TAIL_MS &&
              p.rtt_ms > 30.0)
            std::fprintf(stderr, "wave %d: ping sent at +%.1f ms took %.1f ms\n", w + 1,
                         p.sent_ms - wave_start[w], p.rtt_ms);
      }
    }
    if (std::getenv("KASDOR_STORM_TRACE") != nullptr) {
      host.process().drain();
      for (int w = 0; w < WAVES; ++w)
        std::fprintf(stderr, "wave %d starts at %.3f s\n", w + 1,
                     std::chrono::duration<double>(begin.time_since_epoch()).count() +
                         wave_start[w] / 1000.0);
      std::fprintf(stderr, "%s", host.process().output().c_str());
    }
    walkers.close();
    host.stop();
  }
}
BENCHMARK(BM_FirstSignInStormOnAFreshHost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace kasdor
