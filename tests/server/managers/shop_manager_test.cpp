/*
 * Tests purchases in the shop and the supporter status that comes with them, plus the time rules
 * of SupporterSystem on plain numbers. A purchase touches the live session and entity, the stored
 * character and the stored account, and the tests compare these with each other and with the
 * messages sent to the floor. The shop is open only in test mode, a switch on the class itself, so
 * the fixture turns it on before each test and off again afterwards. Expiry is tested by moving
 * the clock and running world ticks.
 */
#include "server/managers/shop_manager.hpp"

#include <gtest/gtest.h>

#include "platform/readers.hpp"
#include "server/services/account_service.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/supporter_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

class ShopManagerTest : public ::testing::Test {
protected:
  void SetUp() override { ShopManager::set_test_mode(true); }
  void TearDown() override { ShopManager::set_test_mode(false); }

  std::shared_ptr<ClientConnection> buyer(const std::string& name, bool with_account = true) {
    // An account key of its own, so that only the character's record can be unwritable.
    auto c = fx.connect(name, tile_centre(0, 0), World::DEFAULT_FLOOR_ID,
                        "acct" + std::to_string(++_accounts));
    c->session->entity->kasdor_coins = 500;
    // Without an account record the session still carries an account name, which is the state a
    // purchase must refuse as not_authenticated.
    if (with_account) {
      AccountEntity a;
      a.username = c->session->account_username;
      a.character_names = Array{name};
      EXPECT_TRUE(AccountService::save_account(a));
    }
    return c;
  }
  Dictionary buy(ClientConnection& c, const char* package) {
    return ShopManager::handle_purchase(fx.world, c, Dictionary{{"package_id", package}});
  }
  std::int64_t stored_expiry(const ClientConnection& c) {
    auto a = AccountService::load_account(c.session->account_username);
    // -1 means there is no account record, which keeps that apart from 0, an account that was
    // never granted the status.
    return a.found() ? a.value->supporter_expires_at : -1;
  }
  std::vector<SentMessage> supporter_broadcasts() {
    std::vector<SentMessage> out;
    // Draining empties the queue and messages of other types are dropped, so each call sees only
    // what was sent since the last drain.
    for (SentMessage& m : fx.drain()) {
      if (m.type == NetworkProtocol::PLAYER_SUPPORTER_STATE)
        out.push_back(std::move(m));
    }
    return out;
  }

  WorldFixture fx;
  int _accounts = 0;
};

TEST_F(ShopManagerTest, OffByDefaultEveryPurchaseIsRefusedAndNothingChanges) {
  auto ann = buyer("Ann");
  // SetUp has opened the shop, so the test closes it again to get the default state.
  ShopManager::set_test_mode(false);
  EXPECT_EQ(buy(*ann, "kc_500"), RequestResult::refuse("shop_disabled"));
  EXPECT_EQ(ann->session->entity->kasdor_coins, 500);
  EXPECT_EQ(ann->session->supporter_expires_at, 0);
  EXPECT_EQ(stored_expiry(*ann), 0);
  // Connecting a player writes no save, so a record found here would have been made by the refused
  // purchase.
  EXPECT_TRUE(PersistenceService::load_player("Ann").missing());
  EXPECT_TRUE(fx.drain().empty());
}

TEST_F(ShopManagerTest, APurchaseCreditsLiveAndStoredAndGrantsTheAccount) {
  auto ann = buyer("Ann");
  // A second listener on the same floor, to show that the news does not go to the buyer alone.
  auto bob = fx.connect("Bob", tile_centre(3, 0));
  // Taken before the purchase; the exact comparison with grant(now) below relies on the test clock
  // standing still.
  const std::int64_t now = Clock::unix_seconds_int();
  Dictionary r = buy(*ann, "kc_500");
  ASSERT_TRUE(readers::read_bool(r, "ok")) << to_debug_string(r);
  EXPECT_EQ(readers::read_string(r, "package_id"), "kc_500");
  EXPECT_EQ(readers::read_int(r, "kasdor_coins"), 1000);
  // 30 days of 86400 seconds.
  EXPECT_EQ(readers::read_int(r, "supporter_seconds_left"), 2592000);
  const std::int64_t expiry = readers::read_int(r, "supporter_expires_at");
  EXPECT_EQ(expiry, SupporterSystem::grant(now));
  // The same expiry must be in the reply, the session and the account record, just as the 1000
  // coins must be in both the live entity and the save.
  EXPECT_EQ(ann->session->supporter_expires_at, expiry);
  EXPECT_TRUE(ann->session->supporter_broadcast_active);
  EXPECT_EQ(stored_expiry(*ann), expiry);
  EXPECT_EQ(ann->session->entity->kasdor_coins, 1000);
  EXPECT_EQ(PersistenceService::load_player("Ann").value->kasdor_coins, 1000);

  // The whole floor learns it, the buyer included.
  std::vector<SentMessage> told = supporter_broadcasts();
  ASSERT_EQ(told.size(), 2u);
  for (const SentMessage& m : told) {
    EXPECT_EQ(readers::read_int(m.payload, "entity_id"), ann->session->entity_id);
    EXPECT_TRUE(readers::read_bool(m.payload, "is_supporter"));
  }
  (void)bob;

  // A second purchase resets the status, it does not add to it.
  Clock::advance_unix(5);
  // The new expiry counts from the later moment and so moves by just 5 seconds; adding to the old
  // one would move it by 2592000. The coins do add up: 1000 + 100.
  Dictionary again = buy(*ann, "kc_100");
  EXPECT_EQ(readers::read_int(again, "kasdor_coins"), 1100);
  EXPECT_EQ(readers::read_int(again, "supporter_expires_at"), expiry + 5);
}

TEST_F(ShopManagerTest, RefusalsChangeNothing) {
  auto ann = buyer("Ann");
  auto lone = buyer("Lone", false);
  // The slash makes the character's record unwritable, while the account key from buyer has none,
  // so its account is saved normally.
  auto bad = buyer("bad/name");
  struct Case {
    const char* what;
    ClientConnection* who;
    const char* package;
    const char* reason;
  };
  // Each row gives the one reason expected for it. Ann serves two rows, so a change left by the
  // first would show up in the second.
  const Case cases[] = {
      {"unknown package", ann.get(), "kc_999", "invalid_package"},
      {"package id in another case", ann.get(), "KC_100", "invalid_package"},
      {"no account record", lone.get(), "kc_100", "not_authenticated"},
      {"a group the store cannot write", bad.get(), "kc_100", "storage_error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buy(*c.who, c.package), RequestResult::refuse(c.reason)) << c.what;
    // For the unwritable record this shows that the live balance is not raised when storing fails.
    EXPECT_EQ(c.who->session->entity->kasdor_coins, 500) << c.what;
    EXPECT_EQ(c.who->session->supporter_expires_at, 0) << c.what;
    EXPECT_FALSE(c.who->session->supporter_broadcast_active) << c.what;
  }
  EXPECT_EQ(stored_expiry(*ann), 0);
  EXPECT_TRUE(fx.drain().empty());
}

TEST_F(ShopManagerTest, ABalanceAtTheTopIsNotWrapped) {
  auto ann = buyer("Ann");
  // 100 coins more would pass the largest value by 50, so the purchase is refused as a whole and
  // the balance stays as it was.
  ann->session->entity->kasdor_coins = INT64_MAX - 50;
  EXPECT_EQ(buy(*ann, "kc_100"), RequestResult::refuse("storage_error"));
  EXPECT_EQ(ann->session->entity->kasdor_coins, INT64_MAX - 50);
}

TEST_F(ShopManagerTest, ALapseIsAnnouncedOnceByTheWorldTick) {
  auto ann = buyer("Ann");
  ASSERT_TRUE(readers::read_bool(buy(*ann, "kc_100"), "ok"));
  // Throws away the announcement of the purchase, so that only a lapse could be found later.
  fx.drain();
  fx.tick();
  EXPECT_TRUE(supporter_broadcasts().empty());
  // Moves on by exactly the duration, to the moment when the expiry equals now, which already
  // counts as lapsed.
  Clock::advance_unix(static_cast<double>(SupporterSystem::SUPPORTER_DURATION_SECONDS));
  // Three ticks but one message: the first clears the broadcast flag, and the later ones find
  // nothing left to announce.
  fx.tick(3);
  std::vector<SentMessage> told = supporter_broadcasts();
  ASSERT_EQ(told.size(), 1u);
  // The fallback is true, so a message without the field fails the check instead of passing as
  // false.
  EXPECT_FALSE(readers::read_bool(told[0].payload, "is_supporter", true));
  EXPECT_FALSE(ann->session->supporter_broadcast_active);
}

TEST(SupporterSystemTest, StatusSecondsGrantAndOneLapse) {
  EXPECT_TRUE(SupporterSystem::is_supporter(2000, 1000));
  // The expiry comes first and now second; at equality the status is already over.
  EXPECT_FALSE(SupporterSystem::is_supporter(1000, 1000));
  EXPECT_FALSE(SupporterSystem::is_supporter(0, 1000));
  EXPECT_EQ(SupporterSystem::seconds_left(2000, 1000), 1000);
  // 500 - 1000 would be negative, so the result stops at 0.
  EXPECT_EQ(SupporterSystem::seconds_left(500, 1000), 0);
  // 1000000 + 2592000 = 3592000.
  EXPECT_EQ(SupporterSystem::grant(1000000), 3592000);

  SupporterStatus status{1000, true};
  EXPECT_FALSE(SupporterSystem::tick_expiry(status, 500));
  EXPECT_TRUE(status.supporter_broadcast_active);
  EXPECT_TRUE(SupporterSystem::tick_expiry(status, 1000)); // an expiry equal to now lapses
  EXPECT_FALSE(status.supporter_broadcast_active);
  // The flag was cleared by the lapse before, so a later call does not report it again.
  EXPECT_FALSE(SupporterSystem::tick_expiry(status, 2000));

  // An expiry of 0 lies in the past too, but with the flag off there is no lapse to report.
  SupporterStatus never{0, false};
  EXPECT_FALSE(SupporterSystem::tick_expiry(never, 5000));
}

} // namespace
} // namespace kasdor
