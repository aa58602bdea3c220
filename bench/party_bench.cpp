// The party work of one tick and of one kill: the activity test of 16 parties of two (32
// players) and a kill shared among a full party of 20. Goals: both under 0.05 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/party_manager.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/party.hpp"
#include "shared/systems/movement_system.hpp"

namespace kasdor {
namespace {

// Builds a World under a fake clock, fills it with players on one map, and joins them into parties
// through PartyManager's own invite and accept handlers before timing starts. Both benchmarks form
// their parties first and then call clear, so events queued by the setup do not burden the first
// iteration. The queues are emptied again on each pass, since nothing here drains them and they
// would otherwise pile up.
struct PartyWorld {
  // Declared before world, so the fake time is in force while World is constructed and destroyed.
  ScopedFakeClock clock{1'000'000};
  World world;
  std::vector<std::shared_ptr<ClientConnection>> players;

  explicit PartyWorld(int count) {
    Log::set_sink([](Log::Level, std::string_view) {});
    auto floor = world.add_map_instance("overworld");
    for (int i = 0; i < count; ++i) {
      auto c = std::make_shared<ClientConnection>();
      c->peer_id = 2 + i;
      // g++ 12 at -O2 sees "literal" + std::to_string() as an overlapping copy (GCC bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
      c->session = std::make_shared<PlayerSession>(c->peer_id, "P" + std::to_string(i));
#pragma GCC diagnostic pop
      // Eight players to a row: player 19 stands on tile (3, 2).
      c->session->position = MovementSystem::tile_to_world_center({i % 8, i / 8});
      world.add_player(c);
      c->session->last_combat_activity_ms = Clock::now_ms();
      c->session->entity->max_xp = 1e15; // no level-ups: a kill's usual cost
      players.push_back(c);
    }
  }
  ~PartyWorld() { Log::set_sink({}); }

  // Both ends are included, and leader must lie outside the range or he would invite himself.
  void form(int leader, int first, int last) {
    for (int i = first; i <= last; ++i) {
      PartyManager::handle_invite_send(world, *players[leader],
                                       Dictionary{{"target_id", players[i]->session->entity_id}});
      PartyManager::handle_invite_accept(world, *players[i], {});
    }
  }
  void clear() {
    world.outbound_events.clear();
    world.outbound_broadcasts.clear();
  }
};

void BM_TickPartyActivity(benchmark::State& state) {
  PartyWorld w(32);
  // Pair 3 is player 6 inviting player 7.
  for (int p = 0; p < 16; ++p)
    w.form(2 * p, 2 * p + 1, 2 * p + 1);
  w.clear();
  for (auto _ : state) {
    PartyManager::tick_party_activity(w.world);
    // Emptying the queues counts in the measured time here, unlike in the kill benchmark.
    w.clear();
  }
  state.counters["parties"] = static_cast<double>(w.world.parties.size());
}
BENCHMARK(BM_TickPartyActivity)->Unit(benchmark::kMicrosecond);

void BM_AwardKillXpPartyOf20(benchmark::State& state) {
  PartyWorld w(20);
  w.form(0, 1, 19);
  PartyManager::handle_toggle_shared_exp(w.world, *w.players[0], {});
  w.clear();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PartyManager::award_kill_xp(w.world, *w.players[0], 400));
    state.PauseTiming();
    w.clear();
    state.ResumeTiming();
  }
  // Read from the party itself, because form ignores the handlers' results.
  state.counters["members"] =
      static_cast<double>(w.world.parties.begin()->second->member_entity_ids.size());
}
BENCHMARK(BM_AwardKillXpPartyOf20)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kasdor
