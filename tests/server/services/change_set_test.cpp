/*
 * Stages changes to several characters as one group, commits them, and checks what reaches the
 * store, the live characters and the clients. Edits go into staged copies; a commit first writes
 * the group, then runs the caller's callback, then updates the live characters and sends notices.
 * When the store refuses the write, none of the later steps happen. The fixture provides a
 * connected player, a ghost that is in the world without a connection, and a character that exists
 * only as a save.
 */
#include "server/services/change_set.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/entities/trade_session.hpp"
#include "tests/support/blocked_store.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

const Dictionary POTION{{"name", "Small Health Potion"}, {"quantity", 3}};

class ChangeSetTest : public ::testing::Test {
protected:
  // Sam is the only one with a save at the start. Ann and Gus live in the world only, so any later
  // record of theirs was written by a commit.
  ChangeSetTest() {
    ann = fx.connect("Ann", tile_centre(1, 1));
    gus = fx.add_ghost("Gus", tile_centre(2, 1));
    PlayerEntity sam;
    sam.gold = 70;
    EXPECT_TRUE(PersistenceService::save_player(sam, "Sam"));
    ann->session->entity->gold = 100;
    gus->session->entity->gold = 5;
  }
  static PlayerEntity& entity(const std::shared_ptr<ClientConnection>& c) {
    return *c->session->entity;
  }
  static std::int64_t stored_gold(const char* name) {
    return PersistenceService::load_player(name).value->gold;
  }

  WorldFixture fx;
  std::shared_ptr<ClientConnection> ann, gus;
};

TEST_F(ChangeSetTest, OneCharacterIsStagedOnceHoweverItIsFound) {
  ChangeSet change(fx.world);
  ChangeSet::Character& own = change.connected(*ann);
  // The address is compared, not the contents: two staged copies of one character would overwrite
  // each other's changes at the commit.
  EXPECT_EQ(change.find("ann"), &own) << "a connected character in another letter case";
  EXPECT_TRUE(own.online());
  ChangeSet::Character* ghost = change.find("Gus");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->in_world());
  EXPECT_FALSE(ghost->online());
  // The order of lookup does not matter either: first found by name, then by connection, Gus is
  // still staged once.
  EXPECT_EQ(&change.connected(*gus), ghost);
  ChangeSet::Character* saved = change.find("Sam");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->entity.gold, 70);
  EXPECT_EQ(change.find("Sam"), saved);
  EXPECT_NE(change.find("Nobody"), saved);
}

TEST_F(ChangeSetTest, ACommittedGroupReachesTheStoreAndThenEveryLiveCharacterItNames) {
  ChangeSet change(fx.world);
  ChangeSet::Character& own = change.connected(*ann);
  ChangeSet::Character& ghost = *change.find("Gus");
  ChangeSet::Character& saved = *change.find("Sam");
  ChangeSet::Character& nobody = *change.find("Nobody");
  for (ChangeSet::Character* c : {&own, &ghost, &saved, &nobody}) {
    // The copy is edited and then flagged; the flag tells the commit that this part is to be
    // written.
    c->entity.gold += 1000;
    c->entity_changed = true;
  }
  // Nobody has no stored depot, yet loading it succeeds and gives an empty one to add to.
  ASSERT_TRUE(change.depot(nobody));
  DepotSystem::add_item_direct(nobody.depot, POTION);
  nobody.depot_changed = true;
  std::vector<std::string> seen;
  for (ChangeSet::Character* c : {&own, &ghost}) {
    // The text is built when the notice is delivered, not when it is queued, so it shows the gold
    // as it is at that moment.
    change.notify(*c, [&](World&, const ClientConnection& to) {
      seen.push_back(to.session->display_name + " sees " +
                     std::to_string(to.session->entity->gold));
    });
  }
  // Starts at a value no character has, so the later 100 proves both that the callback ran and
  // that it ran before Ann's live gold became 1100.
  std::int64_t gold_while_then_runs = -1;
  EXPECT_EQ(entity(ann).gold, 100) << "nothing live before the commit";

  ASSERT_TRUE(change.commit([&] { gold_while_then_runs = entity(ann).gold; }));
  EXPECT_EQ(gold_while_then_runs, 100) << "the caller's own state goes first";
  EXPECT_EQ(entity(ann).gold, 1100);
  EXPECT_EQ(entity(gus).gold, 1005) << "a ghost's live character takes the change too";
  EXPECT_EQ(seen, std::vector<std::string>{"Ann sees 1100"}) << "notices reach the connected only";
  EXPECT_EQ(stored_gold("Ann"), 1100);
  EXPECT_EQ(stored_gold("Gus"), 1005);
  EXPECT_EQ(stored_gold("Sam"), 1070);
  // The entity of a character without a save is dropped even though it was flagged, while its
  // depot is stored.
  EXPECT_TRUE(PersistenceService::load_player("Nobody").missing()) << "no save is made up";
  // One potion went into an empty depot, so the next number to hand out is 2.
  EXPECT_EQ(PersistenceService::load_player_depot("Nobody").value.get("next_uid").to_int(), 2);
}

TEST_F(ChangeSetTest, AStoredLiveCharacterHoldsItsTradeOfferUnlessTheCopySettlesTheTrade) {
  auto trade = std::make_shared<TradeSession>();
  trade->session_id = 1;
  trade->state = TradeSession::State::TRADING;
  trade->player_a_entity_id = ann->session->entity_id;
  trade->player_a_name = "Ann";
  trade->player_b_entity_id = 999;
  // Gold on offer has already left the live character: Ann has 100 in hand and 40 in the trade.
  trade->gold_a = 40;
  fx.world.active_trades.set(1, trade);
  for (const bool settles : {false, true}) {
    ChangeSet change(fx.world);
    ChangeSet::Character& own = change.connected(*ann);
    own.settles_trade = settles;
    own.entity_changed = true;
    ASSERT_TRUE(change.commit());
    // An open trade could be lost in a crash, so the stored copy gets the offer back: 100 + 40 =
    // 140. A copy that settles the trade already accounts for it and is stored as 100.
    EXPECT_EQ(stored_gold("Ann"), settles ? 100 : 140) << "settles " << settles;
    EXPECT_EQ(entity(ann).gold, 100);
  }
}

TEST_F(ChangeSetTest, AGroupTheStoreCannotWriteChangesNothingAndALentDepotComesBack) {
  ann->session->depot_items = Array{POTION};
  {
    ChangeSet change(fx.world);
    ChangeSet::Character& own = change.connected(*ann);
    // The live depot is moved into the change, so edits cost no copy, but the session has none
    // until the change gives it back.
    DepotState& depot = change.lend_depot(own);
    EXPECT_TRUE(ann->session->depot_items.empty()) << "lent, not copied";
    depot.items.push_back(POTION);
    own.depot_changed = true;
    own.entity.gold = 1;
    own.entity_changed = true;
    bool noticed = false;
    change.notify(own, [&](World&, const ClientConnection&) { noticed = true; });
    // From here on writes fail. The guard is declared after the change, so it is gone again before
    // the change is destroyed.
    BlockedStore blocked;
    ScopedLogCapture quiet;
    bool then_ran = false;
    EXPECT_FALSE(change.commit([&] { then_ran = true; }));
    EXPECT_FALSE(then_ran);
    EXPECT_FALSE(noticed);
    EXPECT_EQ(entity(ann).gold, 100);
    EXPECT_EQ(own.depot.items.size(), 2u) << "the depot is back in the change as it was given";
    // Leaves one potion of the two. Finding exactly one in the session afterwards shows that the
    // depot is handed back when the change ends.
    own.depot.items.pop_back();
  } // not given back by hand: the change returns it
  EXPECT_EQ(ann->session->depot_items, Array{POTION});
  // Ann had no save before, so a missing one shows that the failed group left nothing behind.
  EXPECT_TRUE(PersistenceService::load_player("Ann").missing());
}

} // namespace
} // namespace kasdor
