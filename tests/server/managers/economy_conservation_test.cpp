// Random trades, deposits and withdrawals never create or lose an item or a coin: not in the
// world at any step, not in the store at any step, and not in a store whose writer was killed
// at a random moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/depot_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/trade_session.hpp"
#include "shared/systems/depot_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using Totals = std::map<std::string, std::int64_t>; // item name (or "gold") -> units
constexpr const char* GOLD = "gold";
const char* const NAMES[] = {"Ann", "Bob", "Cid", "Dan"};

void count(Totals& totals, const Array& entries) {
  for (const Variant& e : entries) {
    if (e.is_dictionary())
      totals[readers::read_string(e.as_dictionary(), "name")] +=
          readers::read_int(e.as_dictionary(), "quantity", 1);
  }
}

Variant random_entry(std::mt19937& rng) {
  const auto up_to = [&](std::uint32_t n) { return static_cast<std::int64_t>(1 + rng() % n); };
  switch (rng() % 5) {
  case 0:
    return Dictionary{{"name", "Slime Jelly"}, {"quantity", up_to(100)}};
  case 1:
    return Dictionary{{"name", "Small Health Potion"}, {"quantity", up_to(10)}};
  case 2:
    return Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", up_to(300)}};
  case 3:
    return Dictionary{{"name", "Spike Sword"}, {"slot", "weapon"}, {"quantity", 1}};
  default:
    return Dictionary{{"name", "Leather Helmet"}, {"slot", "helmet"}, {"quantity", 1}};
  }
}

// Stores four characters with random backpacks, depots and purses.
void store_start(std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (const char* name : NAMES) {
    PlayerEntity p;
    StatCalculator::recalculate(p);
    p.hp = p.max_hp;
    p.gold = static_cast<std::int64_t>(rng() % 500);
    for (unsigned n = rng() % 6; n > 0; --n)
      p.items.push_back(random_entry(rng));
    ASSERT_TRUE(PersistenceService::save_player(p, name));
    DepotState depot;
    for (unsigned n = rng() % 6; n > 0; --n)
      DepotSystem::add_item_direct(depot, random_entry(rng).as_dictionary());
    ASSERT_TRUE(PersistenceService::save_player_depot(name, depot.items, depot.next_uid));
  }
}

Totals stored_totals() {
  Totals totals;
  for (const char* name : NAMES) {
    Loaded<std::shared_ptr<PlayerEntity>> p = PersistenceService::load_player(name);
    if (!p.found())
      continue;
    count(totals, p.value->items);
    totals[GOLD] += p.value->gold;
    count(totals, readers::read_array(PersistenceService::load_player_depot(name).value, "items"));
  }
  return totals;
}

// The four characters signed in from the store, on the four tiles of a square so that every
// pair starts as neighbours, driven by random requests.
class Economy {
public:
  explicit Economy(std::uint32_t seed) : _rng(seed) {
    _world.add_map_instance(World::DEFAULT_FLOOR_ID);
    int i = 0;
    for (const char* name : NAMES) {
      auto c = std::make_shared<ClientConnection>();
      c->peer_id = 2 + i;
      c->session = std::make_shared<PlayerSession>(c->peer_id, name);
      PlayerSession& s = *c->session;
      s.entity = PersistenceService::load_player(name).value;
      s.entity->capacity = 3 + static_cast<std::int64_t>(_rng() % 4); // tight, to meet no_space
      Loaded<Dictionary> depot = PersistenceService::load_player_depot(name);
      s.depot_items = readers::read_array(depot.value, "items");
      s.depot_next_uid = readers::read_int(depot.value, "next_uid", 1);
      s.position = MovementSystem::tile_to_world_center({i % 2, i / 2});
      _world.add_player(c);
      _players.push_back(c);
      ++i;
    }
  }

  // Everything the four own, wherever it is: backpacks, purses, depots, offers and escrow.
  Totals live_totals() const {
    Totals totals;
    for (const auto& c : _players) {
      count(totals, c->session->entity->items);
      totals[GOLD] += c->session->entity->gold;
      count(totals, c->session->depot_items);
    }
    for (const auto& [id, trade] : _world.active_trades) {
      count(totals, trade->items_a);
      count(totals, trade->items_b);
      totals[GOLD] += trade->gold_a + trade->gold_b;
    }
    return totals;
  }

  // One random request by a random player, or the trade tick after a random pause.
  void step() {
    // Half the time someone already in a trade acts, so that trades get somewhere.
    std::vector<ClientConnection*> trading;
    for (const auto& c : _players) {
      if (_world.find_trade_for_entity(c->session->entity_id))
        trading.push_back(c.get());
    }
    ClientConnection& p = !trading.empty() && _rng() % 2 == 0 ? *trading[_rng() % trading.size()]
                                                              : *_players[_rng() % _players.size()];
    ClientConnection& q = *_players[_rng() % _players.size()];
    PlayerSession& s = *p.session;
    const auto pick = [&](std::int64_t below) {
      return static_cast<std::int64_t>(_rng() % static_cast<std::uint32_t>(below + 2)) - 1;
    };
    // Weighted so that trades often get as far as the swap.
    static constexpr int WEIGHTS[] = {3, 4, 1, 4, 1, 2, 8, 1, 2, 2, 1, 2};
    int roll = static_cast<int>(_rng() % 31);
    int op = 0;
    while (roll >= WEIGHTS[op])
      roll -= WEIGHTS[op++];
    switch (op) {
    case 0:
      TradeManager::handle_request_send(_world, p, {{"target_id", q.session->entity_id}});
      break;
    case 1:
      TradeManager::handle_accept(_world, p, {});
      break;
    case 2:
      TradeManager::handle_decline(_world, p, {});
      break;
    case 3:
      TradeManager::handle_add_item(
          _world, p, {{"item_index", pick(s.entity->items.size())}, {"quantity", pick(60)}});
      break;
    case 4:
      TradeManager::handle_remove_item(_world, p, {{"trade_uid", pick(6)}});
      break;
    case 5:
      TradeManager::handle_offer_gold(_world, p, {{"amount", pick(s.entity->gold + 40)}});
      break;
    case 6:
      TradeManager::handle_confirm(_world, p, {});
      break;
    case 7:
      TradeManager::handle_cancel(_world, p, {});
      break;
    case 8:
      DepotManager::handle_deposit(_world, p, {{"item_index", pick(s.entity->items.size())}});
      break;
    case 9: {
      std::int64_t uid = pick(s.depot_next_uid);
      if (!s.depot_items.empty() && _rng() % 4 != 0) {
        uid = readers::read_int(s.depot_items[_rng() % s.depot_items.size()].as_dictionary(),
                                "_depot_uid", -1);
      }
      DepotManager::handle_withdraw(_world, p, {{"depot_uid", uid}});
      break;
    }
    case 10:
      // A step to another tile of the square, or onto a neighbour's.
      s.position = MovementSystem::tile_to_world_center(
          {static_cast<int>(_rng() % 3), static_cast<int>(_rng() % 2)});
      break;
    default:
      // Mostly short pauses, now and then one past the time-out.
      Clock::advance_both_ms(_rng() % 8 == 0 ? 61000 : static_cast<std::int64_t>(_rng() % 5000));
      TradeManager::tick_active_trades(_world, Clock::now_ms());
      break;
    }
    _world.outbound_events.clear();
  }

  std::size_t open_trades() const { return _world.active_trades.size(); }

private:
  std::mt19937 _rng;
  World _world;
  std::vector<std::shared_ptr<ClientConnection>> _players;
};

TEST(EconomyConservation, RandomTradesAndDepotMovesKeepEveryItemAndCoin) {
  int swaps = 0;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempStore store;
    ScopedFakeClock clock(1'000'000);
    ScopedLogCapture quiet;
    store_start(seed);
    const Totals start = stored_totals();
    Economy economy(seed);
    ASSERT_EQ(economy.live_totals(), start);
    std::size_t trades_seen = 0;
    for (int step = 0; step < 400; ++step) {
      economy.step();
      trades_seen += economy.open_trades();
      ASSERT_EQ(economy.live_totals(), start) << "in the world, step " << step;
      ASSERT_EQ(stored_totals(), start) << "in the store, step " << step;
    }
    EXPECT_GT(trades_seen, 0u);
    for (const ScopedLogCapture::Line& line : quiet.lines())
      swaps += line.text.find("resultado=completed") != std::string::npos ? 1 : 0;
  }
  EXPECT_GE(swaps, 5) << "swaps went through";
}

// The child: signs the four in from where the store stands and plays until killed.
[[noreturn]] void play_forever(const std::filesystem::path& dir, int progress_fd,
                               std::uint32_t seed) {
  DatabaseService::open(dir);
  Clock::use_fake(1'000'000, 1'700'000'000.0);
  Log::set_sink([](Log::Level, std::string_view) {});
  Economy economy(seed);
  for (;;) {
    economy.step();
    char byte = 1;
    if (::write(progress_fd, &byte, 1) != 1)
      ::_exit(1);
  }
}

TEST(EconomyConservation, AServerKilledAtAnyMomentLeavesTheStoredTotalsWhole) {
  TempStore store;
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  store_start(seed);
  const Totals start = stored_totals();

  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(testing::kill_child_at_random_moment(
        rng, 40, 3000, [&](int fd, std::uint32_t seed) { play_forever(store.dir(), fd, seed); }));

    ScopedLogCapture quiet;
    DatabaseService::open(store.dir()); // what the next start of a server does
    ASSERT_EQ(stored_totals(), start);
  }
}

} // namespace
} // namespace kasdor
