/*
 * Drives the depot's open, deposit and withdraw requests in a small world and compares the reply,
 * the live session and the stored records. A move that succeeds must leave the depot record and
 * the character record agreeing with the session; one that is refused or cannot be written must
 * leave both lists and the uid counter as they were. Deposits name a backpack index and
 * withdrawals a depot uid, so an index shifts as the backpack shrinks while a uid stays with its
 * entry.
 */
#include "server/managers/depot_manager.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/readers.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/systems/depot_system.hpp"
#include "tests/support/blocked_store.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

Variant stack(const char* name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}
Variant sword() { return WeaponData::get_equipment_template("Spike Sword"); }
// A depot entry is the backpack's entry plus a uid. The parameter is a copy, so the caller's entry
// stays without one.
Variant held(Variant entry, std::int64_t uid) {
  entry.as_dictionary().set(DepotSystem::UID_KEY, uid);
  return entry;
}

class DepotManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    player = fx.connect("Ann", tile_centre(0, 0));
    entity().items = Array{stack("Small Health Potion", 5), sword()};
    session().depot_items = Array{held(stack("Small Health Potion", 10), 1)};
    // The counter has to stay above the uids in use: 1 is taken, so 2 is the next to hand out.
    session().depot_next_uid = 2;
    NpcData depot;
    depot.npc_name = "Keeper";
    depot.type = NpcData::NpcType::DEPOT;
    depot_id = fx.world.spawn_npc(depot, tile_centre(30, 30))->id;
    NpcData merchant;
    merchant.npc_name = "Trader";
    merchant.type = NpcData::NpcType::TRADE;
    merchant_id = fx.world.spawn_npc(merchant, tile_centre(1, 0))->id;
    fx.floor("cave");
    // It shares its data with the depot above and its tile coordinates with the player, so the
    // floor alone can be the reason for refusing it.
    below_id = fx.world.spawn_npc(depot, tile_centre(0, 0), "cave")->id;
    monster_id = fx.world.spawn_monster("slime", tile_centre(3, 3))->id;
  }
  PlayerSession& session() { return *player->session; }
  PlayerEntity& entity() { return *session().entity; }
  Dictionary deposit(Dictionary p) { return DepotManager::handle_deposit(fx.world, *player, p); }
  Dictionary withdraw(Dictionary p) { return DepotManager::handle_withdraw(fx.world, *player, p); }

  WorldFixture fx;
  std::shared_ptr<ClientConnection> player;
  std::int64_t depot_id = 0, merchant_id = 0, below_id = 0, monster_id = 0;
};

TEST_F(DepotManagerTest, RefusalsChangeAndSaveNothing) {
  struct Case {
    const char* what;
    Dictionary (*call)(World&, ClientConnection&, const Dictionary&);
    Dictionary payload;
    const char* reason;
  };
  // The table is built inside the test because the ids are known only once SetUp has run. Index 2
  // is one past the last of two entries. The string "0" would be a valid index if it were
  // converted, so its refusal shows that the type matters.
  const Case cases[] = {
      {"open with no id", &DepotManager::handle_open, {}, "npc_not_found"},
      {"open a merchant", &DepotManager::handle_open, {{"npc_id", merchant_id}}, "npc_not_found"},
      {"open a monster", &DepotManager::handle_open, {{"npc_id", monster_id}}, "npc_not_found"},
      {"open a depot on another floor",
       &DepotManager::handle_open,
       {{"npc_id", below_id}},
       "npc_not_found"},
      {"deposit with no index", &DepotManager::handle_deposit, {}, "item_not_found"},
      {"deposit past the backpack",
       &DepotManager::handle_deposit,
       {{"item_index", 2}},
       "item_not_found"},
      {"deposit with an index of the wrong type",
       &DepotManager::handle_deposit,
       {{"item_index", "0"}},
       "item_not_found"},
      {"withdraw with no uid", &DepotManager::handle_withdraw, {}, "item_not_found"},
      {"withdraw a uid the depot lacks",
       &DepotManager::handle_withdraw,
       {{"depot_uid", 99}},
       "item_not_found"},
  };
  const Array backpack = entity().items;
  const Array depot = session().depot_items;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Dictionary r = c.call(fx.world, *player, c.payload);
    EXPECT_EQ(r, (Dictionary{{"success", false}, {"reason", c.reason}}));
    EXPECT_EQ(entity().items, backpack);
    EXPECT_EQ(session().depot_items, depot);
    EXPECT_EQ(session().depot_next_uid, 2);
  }
  // SetUp fills the lists in memory alone, so a record found here would have come from a refused
  // request.
  EXPECT_TRUE(PersistenceService::load_player("Ann").missing());
  EXPECT_TRUE(DatabaseService::load_record(PersistenceService::DEPOT_TABLE, "Ann").missing());
}

TEST_F(DepotManagerTest, AWithdrawalIntoAFullBackpackRefuses) {
  session().depot_items.push_back(held(sword(), 2));
  // Two entries already fill the backpack, and a sword needs a place of its own because swords do
  // not stack.
  entity().capacity = 2;
  EXPECT_EQ(withdraw({{"depot_uid", 2}}), (Dictionary{{"success", false}, {"reason", "no_space"}}));
  EXPECT_EQ(entity().items.size(), 2u);
  EXPECT_EQ(session().depot_items.size(), 2u);
}

TEST_F(DepotManagerTest, AMoveIsStoredForDepotAndCharacterTogether) {
  const Dictionary r = deposit({{"item_index", 0}});
  // 10 + 5 = 15 under the old uid 1. A merge uses up no uid, so next_uid stays 2, and
  // depot_total_count is 1 because it counts entries, not potions.
  const Array depot{held(stack("Small Health Potion", 15), 1)};
  EXPECT_EQ(r, (Dictionary{{"success", true},
                           {"reason", ""},
                           {"depot_items", depot},
                           {"depot_total_count", 1},
                           {"items", Array{sword()}}}));
  Loaded<Dictionary> stored_depot = PersistenceService::load_player_depot("Ann");
  EXPECT_EQ(stored_depot.value, (Dictionary{{"items", depot}, {"next_uid", 2}}));
  EXPECT_EQ(PersistenceService::load_player("Ann").value->items, Array{sword()});

  ASSERT_TRUE(readers::read_bool(withdraw({{"depot_uid", 1}}), "success"));
  // The whole stack comes back in one entry, without its uid and behind the sword.
  EXPECT_EQ(entity().items, (Array{sword(), stack("Small Health Potion", 15)}));
  EXPECT_TRUE(session().depot_items.empty());
  // The counter stays at 2 although the depot is empty, so uid 1 is not handed out a second time.
  EXPECT_EQ(PersistenceService::load_player_depot("Ann").value,
            (Dictionary{{"items", Array{}}, {"next_uid", 2}}));
  EXPECT_EQ(PersistenceService::load_player("Ann").value->items, entity().items);
}

TEST_F(DepotManagerTest, AMoveTheStoreDidNotWriteChangesNothing) {
  BlockedStore blocked;
  ScopedLogCapture log;
  // A stored sword would have become a new entry with uid 2, so this also shows that a failed
  // write does not use up a uid.
  EXPECT_EQ(deposit({{"item_index", 1}}),
            (Dictionary{{"success", false}, {"reason", "storage_error"}}));
  EXPECT_EQ(entity().items, (Array{stack("Small Health Potion", 5), sword()}));
  EXPECT_EQ(session().depot_items, (Array{held(stack("Small Health Potion", 10), 1)}));
  EXPECT_EQ(session().depot_next_uid, 2);
  // Unblocked before the read, so that a missing record means nothing was written and not that the
  // store could not answer.
  blocked.unblock();
  EXPECT_TRUE(PersistenceService::load_player("Ann").missing());
}

// Once a request has left the depot in order, the next ones change it in place; a change the
// store did not write is taken back entry for entry, whatever it was.
TEST_F(DepotManagerTest, AnInPlaceMoveTheStoreDidNotWriteIsTakenBackExactly) {
  entity().capacity = 1000;
  entity().items = Array{stack("Small Health Potion", 5), sword(), stack("Arrow", 7), sword()};
  // Leaves 5 potions, 7 arrows and a sword in the backpack, and potions (uid 1) and a sword (uid
  // 2) in the depot, with 3 as the next uid. The cases below count on this.
  ASSERT_TRUE(readers::read_bool(deposit({{"item_index", 1}}), "success")); // order learnt
  struct Case {
    const char* what;
    bool is_deposit;
    std::int64_t arg;
  } cases[] = {
      {"a stack merged into its name", true, 0},
      {"a new stack put in its place", true, 1},
      {"a piece put among its name", true, 2},
      {"an entry taken out", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed case must leave no trace, so the next one starts from the same state and the
    // indexes 0, 1 and 2 go on meaning potions, arrows and sword.
    const Array depot = session().depot_items;
    const Array items = entity().items;
    const std::int64_t next_uid = session().depot_next_uid;
    {
      // The inner scope ends the block, so the deposit and withdrawal calls further down can write
      // again.
      BlockedStore blocked;
      ScopedLogCapture log;
      const Dictionary r =
          c.is_deposit ? deposit({{"item_index", c.arg}}) : withdraw({{"depot_uid", c.arg}});
      EXPECT_EQ(r, (Dictionary{{"success", false}, {"reason", "storage_error"}}));
      EXPECT_EQ(session().depot_items, depot);
      EXPECT_EQ(entity().items, items);
      EXPECT_EQ(session().depot_next_uid, next_uid);
    }
  }
  // And the same moves, written one after the other (the backpack shrinking from the front),
  // end where copies of the depot would have ended.
  const Case written[] = {
      {"a stack merged into its name", true, 0},
      {"a new stack put in its place", true, 0},
      {"a piece put among its name", true, 0},
      {"an entry taken out", false, 2},
  };
  Array expected_items = entity().items;
  // A separate copy that goes through DepotSystem directly and gives the expected result of each
  // step. The arrows take uid 3 and the sword uid 4, so the counter ends at 5.
  DepotState copy{session().depot_items, session().depot_next_uid};
  for (const Case& c : written) {
    SCOPED_TRACE(c.what);
    const Dictionary r =
        c.is_deposit ? deposit({{"item_index", c.arg}}) : withdraw({{"depot_uid", c.arg}});
    ASSERT_TRUE(readers::read_bool(r, "success")) << to_debug_string(r);
    if (c.is_deposit)
      DepotSystem::deposit_item(copy, expected_items, c.arg);
    else
      DepotSystem::withdraw_item(copy, expected_items, entity().capacity, c.arg);
    EXPECT_EQ(session().depot_items, copy.items);
    EXPECT_EQ(entity().items, expected_items);
    EXPECT_EQ(session().depot_next_uid, copy.next_uid);
    EXPECT_EQ(PersistenceService::load_player_depot("Ann").value,
              (Dictionary{{"items", copy.items}, {"next_uid", copy.next_uid}}));
  }
}

// A depot read unsorted (an old record) is sorted whole by its first deposit, as before; the
// order it is left in is then trusted.
TEST_F(DepotManagerTest, AnUnsortedDepotIsSortedWholeByItsFirstDeposit) {
  // The sword stands before the arrows, which breaks the order by name. The counter starts at 8,
  // above the highest uid held.
  session().depot_items = Array{held(sword(), 7), held(stack("Arrow", 3), 4)};
  session().depot_next_uid = 8;
  ASSERT_TRUE(readers::read_bool(deposit({{"item_index", 0}}), "success"));
  EXPECT_EQ(session().depot_items,
            (Array{held(stack("Arrow", 3), 4), held(stack("Small Health Potion", 5), 8),
                   held(sword(), 7)}));
  // The backpack's sword has moved up to index 0. It gets uid 9 and goes behind the sword with uid
  // 7, as entries of one name are ordered by uid.
  ASSERT_TRUE(readers::read_bool(deposit({{"item_index", 0}}), "success"));
  EXPECT_EQ(session().depot_items,
            (Array{held(stack("Arrow", 3), 4), held(stack("Small Health Potion", 5), 8),
                   held(sword(), 7), held(sword(), 9)}));
}

TEST_F(DepotManagerTest, OpenShowsTheFirstHundredOfTheSortedDepot) {
  session().depot_items.clear();
  for (std::int64_t uid = 150; uid >= 1; --uid)
    session().depot_items.push_back(held(sword(), uid));
  // All the names are equal, so the uid decides: 150 down to 1 becomes 1 up to 150, and the
  // hundredth entry has uid 100.
  DepotSystem::sort_items(session().depot_items);
  const Dictionary r = DepotManager::handle_open(fx.world, *player, {{"npc_id", depot_id}});
  ASSERT_TRUE(readers::read_bool(r, "success")) << "at any distance";
  const Array& shown = readers::read_array(r, "depot_items");
  ASSERT_EQ(shown.size(), DepotManager::CONTENT_LIMIT);
  EXPECT_EQ(shown.front(), held(sword(), 1));
  EXPECT_EQ(shown.back(), held(sword(), 100));
  EXPECT_EQ(r.get("depot_total_count"), Variant(150));
  EXPECT_EQ(r.get("items"), Variant(entity().items));
}

TEST_F(DepotManagerTest, ACharacterInATradeIsStoredWithWhatItOffered) {
  auto bob = fx.connect("Bob", tile_centre(1, 1));
  // Bob asks and Ann accepts, which has to come before she can offer anything. Her sword then
  // leaves the backpack, so the potions at index 0 are all that is left to deposit.
  TradeManager::handle_request_send(fx.world, *bob, {{"target_id", session().entity_id}});
  TradeManager::handle_accept(fx.world, *player, {});
  ASSERT_EQ(TradeManager::handle_add_item(fx.world, *player, {{"item_index", 1}}),
            (Dictionary{{"ok", true}}));
  entity().gold = 30;
  ASSERT_EQ(TradeManager::handle_offer_gold(fx.world, *player, {{"amount", 30}}),
            (Dictionary{{"ok", true}}));

  ASSERT_TRUE(readers::read_bool(deposit({{"item_index", 0}}), "success"));
  EXPECT_TRUE(entity().items.empty()) << "the sword is on offer";
  std::shared_ptr<PlayerEntity> stored = PersistenceService::load_player("Ann").value;
  ASSERT_TRUE(stored);
  // The deposit saves the character in the middle of the trade. The stored record has to include
  // the offered sword and the 30 gold, or loading it would lose what had not yet changed hands.
  EXPECT_EQ(stored->items, Array{sword()}) << "the offer is still Ann's own";
  EXPECT_EQ(stored->gold, 30);
}

} // namespace
} // namespace kasdor
