/*
 * Checks that no item unit or coin is lost or doubled when a server is killed in the middle of
 * market requests. The test fills a store with six characters, then repeatedly lets a child
 * process load that store and fire random requests until it is killed. After each kill the parent
 * reopens the store, recounts everything from the saved records alone and compares the sums with
 * those taken before the first run. The rounds build on one another, since the store is not reset
 * between them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/market_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/systems/market_system.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using M = MarketSystem;

const std::vector<std::string> NAMES = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
const char* const ITEMS[] = {"Slime Jelly", "Dagger", "Arrow"};
// The first four are signed in; the last two stay offline.
constexpr std::size_t ONLINE = 4;

// The child: a fresh server over the store as it stands, random market requests forever, one
// progress byte per request.
[[noreturn]] void request_forever(int progress_fd, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Log::set_sink([](Log::Level, std::string_view) {});
  World world;
  world.add_map_instance(World::DEFAULT_FLOOR_ID);
  std::vector<std::shared_ptr<ClientConnection>> players;
  for (std::size_t i = 0; i < ONLINE; ++i) {
    auto c = std::make_shared<ClientConnection>();
    c->peer_id = static_cast<int>(i) + 2;
    c->session = std::make_shared<PlayerSession>(c->peer_id, NAMES[i]);
    Loaded<std::shared_ptr<PlayerEntity>> saved = PersistenceService::load_player(NAMES[i]);
    Loaded<Dictionary> depot = PersistenceService::load_player_depot(NAMES[i]);
    // This runs before the request loop, so a child that meets a missing character or an
    // unreadable depot exits with status 2 without having written a progress byte.
    if (!saved.found() || depot.unreadable())
      ::_exit(2);
    c->session->entity = saved.value;
    c->session->depot_items = readers::read_array(depot.value, "items");
    c->session->depot_next_uid = readers::read_int(depot.value, "next_uid", 1);
    world.add_player(c);
    players.push_back(c);
  }
  // Yields 0 to n - 1, so any(3) indexes ITEMS directly. The modulus must not be 0, which is why
  // an empty offer list is tested first and the accept quantity uses at least 1.
  auto any = [&](std::int64_t n) { return static_cast<std::int64_t>(rng() % n); };
  for (;;) {
    ClientConnection& actor = *players[static_cast<std::size_t>(any(ONLINE))];
    const std::vector<MarketOffer> offers = M::active_offers(world.market_state.record());
    // With an empty board a default offer stands in, so cancel and accept requests are still sent,
    // with that default's id.
    const MarketOffer offer =
        offers.empty()
            ? MarketOffer{}
            : offers[static_cast<std::size_t>(any(static_cast<std::int64_t>(offers.size())))];
    // Two draws in five create an offer, one cancels and two accept. The actor is drawn
    // independently of the offer, so refused requests are part of the mix.
    switch (any(5)) {
    case 0:
    case 1:
      MarketManager::handle_create_offer(world, actor,
                                         {{"offer_type", any(2) ? "sell" : "buy"},
                                          {"item_name", ITEMS[any(3)]},
                                          {"quantity", 1 + any(8)},
                                          {"unit_price", 1 + any(50)}});
      break;
    case 2:
      MarketManager::handle_cancel_offer(world, actor, {{"offer_id", offer.offer_id}});
      break;
    default:
      MarketManager::handle_accept_offer(
          world, actor,
          {{"offer_id", offer.offer_id},
           {"quantity", 1 + any(std::max<std::int64_t>(1, offer.remaining))}});
    }
    Clock::advance_unix(static_cast<double>(any(20000)));
    // Nobody drains these queues here, and the loop has no end, so they would grow with each
    // request.
    world.outbound_events.clear();
    world.outbound_broadcasts.clear();
    char byte = 1;
    if (::write(progress_fd, &byte, 1) != 1)
      ::_exit(1);
  }
}

struct Totals {
  // Indexed in the same order as ITEMS.
  std::int64_t units[3] = {0, 0, 0};
  std::int64_t gold = 0;
  std::size_t trades = 0;
};

// Per item: saved backpacks, saved depots and sell escrow; gold: saved purses, buy escrow and
// every fee paid.
Totals stored_totals() {
  Totals t;
  Loaded<MarketRecord> market = PersistenceService::load_market();
  EXPECT_FALSE(market.unreadable());
  for (const std::string& name : NAMES) {
    Loaded<std::shared_ptr<PlayerEntity>> saved = PersistenceService::load_player(name);
    Loaded<Dictionary> depot = PersistenceService::load_player_depot(name);
    EXPECT_TRUE(saved.found()) << name;
    EXPECT_FALSE(depot.unreadable()) << name;
    // The failed expectation above does not stop the function, so this skips the dereference of a
    // character that was not loaded.
    if (!saved.found())
      continue;
    t.gold += saved.value->gold;
    for (int i = 0; i < 3; ++i) {
      t.units[i] += M::count_items_by_name(saved.value->items, ITEMS[i]) +
                    M::count_items_by_name(readers::read_array(depot.value, "items"), ITEMS[i]);
    }
  }
  for (const MarketOffer& o : M::active_offers(market.value)) {
    t.gold += M::escrow_gold(o);
    for (int i = 0; i < 3; ++i) {
      if (o.item_name == ITEMS[i])
        t.units[i] += M::escrow_units(o);
    }
  }
  const Array& history = market.value.history;
  t.trades = history.size();
  // A fee leaves the purses for good and survives only in the trade history. A sale for 20 gold
  // with fee 1 credits 19, and the missing coin is found here.
  for (const Variant& h : history)
    t.gold += readers::read_int(h.as_dictionary(), "fee");
  return t;
}

TEST(MarketCrashSafety, KilledServerKeepsEveryUnitAndCoin) {
  TempStore store;
  for (const std::string& name : NAMES) {
    PlayerEntity p;
    p.gold = 10000;
    ASSERT_TRUE(PersistenceService::save_player(p, name));
    Array depot{
        Dictionary{{"name", "Slime Jelly"}, {"quantity", 50}, {"_depot_uid", 1}},
        Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 80}, {"_depot_uid", 2}}};
    for (int i = 0; i < 6; ++i) {
      Dictionary dagger = M::item_template("Dagger");
      dagger.set("_depot_uid", 3 + i);
      depot.push_back(dagger);
    }
    // Uids 1 and 2 belong to the stacks and 3 to 8 to the six daggers, so 9 is the next free one.
    ASSERT_TRUE(PersistenceService::save_player_depot(name, depot, 9));
  }
  const Totals start = stored_totals();
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);

  Totals now;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Time moves on between runs, so that offers of earlier runs lapse.
    Clock::advance_unix(100000.0);
    // The lambda's seed is the one the helper passes in for this child and hides the outer seed,
    // which only starts the parent's generator.
    ASSERT_TRUE(testing::kill_child_at_random_moment(
        rng, 30, 3000, [](int fd, std::uint32_t seed) { request_forever(fd, seed); }));

    // What the next start of a server does.
    DatabaseService::open(store.dir());
    now = stored_totals();
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(now.units[i], start.units[i]) << ITEMS[i];
    ASSERT_EQ(now.gold, start.gold);
    ASSERT_LT(now.trades, M::MAX_HISTORY_ENTRIES) << "fees pushed out of the history";
  }
  // Without a single trade the equal sums would say nothing about trading.
  EXPECT_GT(now.trades, 0u);
}

} // namespace
} // namespace kasdor
