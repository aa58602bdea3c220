/*
 * Drives the market request handlers against a small world backed by a store and checks replies,
 * purses, backpacks, depots, pushed messages and saved records. The tests share a fixture with two
 * signed-in characters, Sam and Bea, and with thin helpers that turn plain arguments into request
 * dictionaries. Offer ids appear as bare numbers, which works because a fresh board counts up from
 * 1 in order of creation. Messages gather in a queue until drained, so a test drains first and
 * then performs the step whose messages it inspects. The last test replaces fixed steps with a
 * random mix and checks sums that must not change.
 */
#include "server/managers/market_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "platform/readers.hpp"
#include "platform/rng.hpp"
#include "server/entities/server_npc.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/depot_system.hpp"
#include "shared/systems/market_system.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/blocked_store.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using M = MarketSystem;

Dictionary stack(const char* name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

// A reply as the client reads it: the offer list travels already encoded.
Dictionary as_received(const Dictionary& reply) {
  // A reply that cannot be decoded becomes an empty dictionary, so the caller's checks on its keys
  // fail instead of an empty optional being dereferenced.
  std::optional<Variant> back = MessagePackCodec::decode(MessagePackCodec::encode(reply));
  return back && back->is_dictionary() ? back->as_dictionary() : Dictionary{};
}

// Holds the world, both connections and the NPC ids for one test; gtest builds a new instance for
// each, so board, ids and store contents do not carry over.
class MarketManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    sam = player("Sam", 0);
    bea = player("Bea", 1);
    NpcData merchant;
    merchant.npc_name = "Trader";
    merchant.type = NpcData::NpcType::TRADE;
    merchant_id = fx.world.spawn_npc(merchant, tile_centre(5, 5))->id;
    NpcData bank;
    bank.npc_name = "Osric";
    bank.type = NpcData::NpcType::BANK;
    bank_id = fx.world.spawn_npc(bank, tile_centre(6, 5))->id;
    fx.floor("cave");
    // The same merchant data is used again at tile (0, 0), which are also Sam's coordinates. A
    // refusal of this NPC therefore cannot be put down to its type or its distance, only to the
    // floor.
    below_id = fx.world.spawn_npc(merchant, tile_centre(0, 0), "cave")->id;
  }

  // Connects a character on row 0 and saves it at once, so that a record exists for the helpers
  // that load it by name. The capacity of 20 is what the overflow test relies on when it fills a
  // backpack with 20 entries.
  std::shared_ptr<ClientConnection> player(const std::string& name, int x) {
    auto c = fx.connect(name, tile_centre(x, 0));
    c->session->entity->capacity = 20;
    EXPECT_TRUE(PersistenceService::save_player(*c->session->entity, name));
    return c;
  }
  static PlayerEntity& entity(const std::shared_ptr<ClientConnection>& c) {
    return *c->session->entity;
  }
  // Works on a copy of the session's depot and writes both parts back. The counter has to return
  // together with the items, or the next entry would be given a uid already in use. Only the
  // session changes; the store sees the entry once a request or go_offline saves the depot.
  static void put_in_depot(const std::shared_ptr<ClientConnection>& c, Dictionary entry) {
    DepotState depot{c->session->depot_items, c->session->depot_next_uid};
    DepotSystem::add_item_direct(depot, entry);
    c->session->depot_items = depot.items;
    c->session->depot_next_uid = depot.next_uid;
  }
  static std::int64_t depot_count(const std::shared_ptr<ClientConnection>& c, const char* item) {
    return M::count_items_by_name(c->session->depot_items, item);
  }
  // Saves the character and its depot and takes it out of the world.
  void go_offline(const std::shared_ptr<ClientConnection>& c) {
    ASSERT_TRUE(PersistenceService::save_player(*c->session->entity, c->session->display_name));
    ASSERT_TRUE(PersistenceService::save_player_depot(
        c->session->display_name, c->session->depot_items, c->session->depot_next_uid));
    // The character is dropped from the connection table and from its floor, so the market finds
    // no live copy and has to work on the saves written above. The test's shared pointer keeps the
    // session itself alive, but its values go stale from here on.
    fx.world.connections.erase(c->peer_id);
    fx.floor()->players.erase(c->peer_id);
  }
  // Dereferences the loaded character without a check, so the name must belong to one that
  // player() has saved.
  static std::int64_t stored_gold(const std::string& name) {
    return PersistenceService::load_player(name).value->gold;
  }
  static Array stored_depot(const std::string& name) {
    return readers::read_array(PersistenceService::load_player_depot(name).value, "items");
  }

  Dictionary create(const std::shared_ptr<ClientConnection>& c, const char* type, const char* item,
                    std::int64_t quantity, std::int64_t price) {
    return MarketManager::handle_create_offer(
        fx.world, *c,
        {{"offer_type", type}, {"item_name", item}, {"quantity", quantity}, {"unit_price", price}});
  }
  Dictionary cancel(const std::shared_ptr<ClientConnection>& c, std::int64_t id) {
    return MarketManager::handle_cancel_offer(fx.world, *c, {{"offer_id", id}});
  }
  Dictionary accept(const std::shared_ptr<ClientConnection>& c, std::int64_t id,
                    std::int64_t quantity) {
    return MarketManager::handle_accept_offer(fx.world, *c,
                                              {{"offer_id", id}, {"quantity", quantity}});
  }
  Dictionary open(const std::shared_ptr<ClientConnection>& c, std::int64_t npc) {
    return MarketManager::handle_open(fx.world, *c, {{"npc_id", npc}});
  }
  static bool ok(const Dictionary& r) { return readers::read_bool(r, "success"); }
  static std::string reason(const Dictionary& r) { return readers::read_string(r, "reason"); }
  static std::int64_t last_offer_id(const Dictionary& r) {
    const Array& mine = readers::read_array(r, "my_offers");
    return mine.empty() ? -1 : readers::read_int(mine.back().as_dictionary(), "offer_id");
  }
  // Returns 0 for an offer that is gone as well as for one with nothing left; tests that must tell
  // the two apart look for a null find_offer instead.
  std::int64_t remaining(std::int64_t id) {
    const MarketOffer* offer = M::find_offer(fx.world.market_state.record(), id);
    return offer ? offer->remaining : 0;
  }
  // Lists message types in the order sent and empties the peer's queue while doing so, so a second
  // call sees only what was sent in between.
  std::vector<std::string> types_for(const std::shared_ptr<ClientConnection>& c) {
    std::vector<std::string> out;
    for (const SentMessage& m : fx.drain_for(c->peer_id))
      out.push_back(m.type);
    return out;
  }

  WorldFixture fx;
  std::shared_ptr<ClientConnection> sam, bea;
  std::int64_t merchant_id = 0, bank_id = 0, below_id = 0;
};

TEST_F(MarketManagerTest, OpenNeedsAMerchantOnTheSameFloor) {
  // An unknown id, an NPC of the wrong type and a merchant on another floor all get the same
  // reason, so the reply does not reveal which check failed.
  EXPECT_EQ(open(sam, 999), SuccessResult::refuse("npc_not_found"));
  EXPECT_EQ(open(sam, bank_id), SuccessResult::refuse("npc_not_found"));
  EXPECT_EQ(open(sam, below_id), SuccessResult::refuse("npc_not_found"));
  Dictionary r = open(sam, merchant_id);
  ASSERT_TRUE(ok(r));
  for (const char* key : {"offers", "my_offers", "history", "gold", "items", "depot_counts"})
    EXPECT_TRUE(r.has(key)) << key;
}

TEST_F(MarketManagerTest, ASellOfferTakesItsUnitsFromTheDepotOnly) {
  put_in_depot(sam, stack("Slime Jelly", 5));
  entity(sam).items = Array{stack("Slime Jelly", 9)};
  // The spaces around the name must be trimmed before the lookup. Of the 5 units in the depot 3
  // move into escrow and 2 stay, while the 9 in the backpack are neither taken nor counted in
  // depot_counts.
  Dictionary r = create(sam, "sell", "  Slime Jelly ", 3, 10);
  ASSERT_TRUE(ok(r)) << to_debug_string(r);
  EXPECT_EQ(depot_count(sam, "Slime Jelly"), 2);
  EXPECT_EQ(M::count_items_by_name(entity(sam).items, "Slime Jelly"), 9);
  EXPECT_EQ(readers::read_array(r, "my_offers").size(), 1u);
  EXPECT_EQ(readers::read_int(readers::read_dictionary(r, "depot_counts"), "Slime Jelly"), 2);
  // The board and the depot are both in the store by the time the reply arrives. If only one of
  // them were written, a restart would lose the 3 units or list them twice.
  EXPECT_EQ(PersistenceService::load_market().value.offers.size(), 1u);
  EXPECT_EQ(M::count_items_by_name(stored_depot("Sam"), "Slime Jelly"), 2);
}

TEST_F(MarketManagerTest, RefusalsComeInOrderAndChangeNothing) {
  put_in_depot(sam, stack("Slime Jelly", 2));
  entity(sam).gold = 100;
  entity(bea).gold = 5;
  put_in_depot(bea, stack("Arrow", 3));
  // Bea offers all 3 of her arrows, which leaves her depot empty; the last case of the table needs
  // that to be refused with not_enough_items.
  ASSERT_TRUE(ok(create(bea, "sell", "Arrow", 3, 10)));
  const std::int64_t bea_sell = 1;
  // Puts 2 x 10 gold into escrow, so Sam's purse drops from 100 to the 80 that each case checks
  // afterwards.
  ASSERT_TRUE(ok(create(sam, "buy", "Arrow", 2, 10)));
  const std::int64_t sam_buy = 2;
  const MarketRecord market_before = fx.world.market_state.record();
  const Array sam_depot = sam->session->depot_items;
  // The requests are stored as functions, so each one runs inside the loop, after the snapshots
  // were taken and next to its own checks, rather than while the table is being built.
  struct Case {
    const char* what;
    std::function<Dictionary()> request;
    const char* reason;
  };
  // The first rows break several rules at once to pin the order of the checks: an unknown type
  // wins over the empty name and the zeros, and an empty name wins over the zero quantity and
  // price. Buying 11 arrows at 10 costs 110, more than the 80 in the purse.
  const Case cases[] = {
      {"unknown type", [&] { return create(sam, "swap", "", 0, 0); }, "invalid_offer_type"},
      {"empty name", [&] { return create(sam, "sell", "   ", 0, 0); }, "invalid_item"},
      {"buy of an unknown name", [&] { return create(sam, "buy", "Rock", 1, 1); },
       "item_not_marketable"},
      {"quantity 0", [&] { return create(sam, "sell", "Slime Jelly", 0, 1); }, "invalid_quantity"},
      {"price 0", [&] { return create(sam, "sell", "Slime Jelly", 1, 0); }, "invalid_price"},
      {"backpack units do not count", [&] { return create(sam, "sell", "Slime Jelly", 3, 1); },
       "not_enough_items"},
      {"buy beyond the purse", [&] { return create(sam, "buy", "Arrow", 11, 10); },
       "insufficient_gold"},
      {"cancel of no offer", [&] { return cancel(sam, 99); }, "offer_not_found"},
      {"cancel of another's offer", [&] { return cancel(sam, bea_sell); }, "not_your_offer"},
      {"accept of no offer", [&] { return accept(sam, 99, 1); }, "offer_not_found"},
      {"accept of one's own offer", [&] { return accept(bea, bea_sell, 1); }, "own_offer"},
      {"more than remains", [&] { return accept(sam, bea_sell, 4); }, "invalid_quantity"},
      {"no units", [&] { return accept(sam, bea_sell, 0); }, "invalid_quantity"},
      {"selling without units in the depot", [&] { return accept(bea, sam_buy, 1); },
       "not_enough_items"},
  };
  // Clears the messages of the setup, so the empty queue expected at the end speaks for the
  // refusals alone.
  fx.drain();
  for (const Case& c : cases) {
    EXPECT_EQ(c.request(), SuccessResult::refuse(c.reason)) << c.what;
    EXPECT_EQ(fx.world.market_state.record(), market_before) << c.what;
    EXPECT_EQ(sam->session->depot_items, sam_depot) << c.what;
    EXPECT_EQ(entity(sam).gold, 80) << c.what;
  }
  // Three units at 10 cost 30, so the purse is exactly one coin short. Neither purse, offer nor
  // backpack may show a partial trade.
  entity(sam).gold = 29;
  EXPECT_EQ(accept(sam, bea_sell, 3), SuccessResult::refuse("insufficient_gold"));
  EXPECT_EQ(entity(sam).gold, 29);
  EXPECT_EQ(remaining(bea_sell), 3);
  EXPECT_TRUE(entity(sam).items.empty());
  EXPECT_TRUE(fx.drain().empty());
}

TEST_F(MarketManagerTest, TakingASellOfferPaysTheSellerAndPushesOnce) {
  put_in_depot(sam, stack("Slime Jelly", 5));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 5, 10)));
  entity(bea).gold = 100;
  fx.drain();
  // Takes 2 of 5 units for 20 gold, which leaves the offer open with 3. The second accept takes
  // the rest for 30, and the used-up offer then disappears from the board.
  ASSERT_TRUE(ok(accept(bea, 1, 2)));
  EXPECT_EQ(remaining(1), 3);
  Dictionary r = accept(bea, 1, 3);
  ASSERT_TRUE(ok(r));
  EXPECT_EQ(entity(bea).gold, 50);
  EXPECT_EQ(M::count_items_by_name(entity(bea).items, "Slime Jelly"), 5);
  // 20 - 1 and 30 - 1: each trade pays its own fee.
  EXPECT_EQ(entity(sam).gold, 19 + 29);
  EXPECT_EQ(M::find_offer(fx.world.market_state.record(), 1), nullptr);
  EXPECT_EQ(readers::read_array(r, "history").size(), 2u);
  std::vector<SentMessage> told = fx.drain_for(sam->peer_id);
  // Two trades give two messages each, a text and then fresh market data. The data of the second
  // trade already shows the purse after both credits, 19 + 29 = 48.
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].payload.get("text"),
            Variant("Market: you sold 2x Slime Jelly for 20 gold (fee 1)."));
  EXPECT_EQ(told[1].type, NetworkProtocol::MARKET_DATA);
  EXPECT_EQ(told[2].payload.get("text"),
            Variant("Market: you sold 3x Slime Jelly for 30 gold (fee 1)."));
  EXPECT_EQ(told[3].type, NetworkProtocol::MARKET_DATA);
  EXPECT_EQ(readers::read_int(told[3].payload, "gold"), 48);
  EXPECT_EQ(stored_gold("Sam"), 48);
  EXPECT_EQ(stored_gold("Bea"), 50);
  EXPECT_TRUE(fx.drain_for(bea->peer_id).empty()) << "the requester has its reply";
}

// The whole offer list is encoded once per change of the board and shared by every reply and
// push until the next change.
TEST_F(MarketManagerTest, RepliesAndPushesShareOneEncodedListPerChange) {
  put_in_depot(sam, stack("Slime Jelly", 5));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 5, 10)));
  entity(bea).gold = 100;
  fx.drain();
  // Returns the address of the encoded bytes, so equal results mean one shared buffer and not
  // merely equal content. A list that is not encoded gives null, which is ruled out for the first
  // reply so that two nulls cannot pass as a match.
  auto list_of = [](const Dictionary& reply) {
    const Variant& offers = reply.get("offers");
    return offers.is_encoded() ? &offers.as_encoded().bytes() : nullptr;
  };
  // Kept until the end of the test, so its buffer stays in place and a new list cannot turn up at
  // the same address and look unchanged.
  const Dictionary before = open(bea, merchant_id);
  ASSERT_NE(list_of(before), nullptr);
  EXPECT_EQ(list_of(open(sam, merchant_id)), list_of(before));

  const Dictionary taken = accept(bea, 1, 2);
  ASSERT_TRUE(ok(taken));
  EXPECT_NE(list_of(taken), list_of(before));
  // Looks at the queue without emptying it, which lets the same push be drained and compared in
  // decoded form further down.
  const std::vector<OutboundEvent> pushed =
      fx.queued_to(sam->peer_id, NetworkProtocol::MARKET_DATA);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(list_of(pushed[0].payload()), list_of(taken));
  const Array now_listed = readers::read_array(as_received(taken), "offers");
  ASSERT_EQ(now_listed.size(), 1u);
  EXPECT_EQ(readers::read_int(now_listed[0].as_dictionary(), "remaining"), 3);
  EXPECT_EQ(fx.drain_for(sam->peer_id, NetworkProtocol::MARKET_DATA)[0].payload.get("offers"),
            Variant(now_listed));
}

TEST_F(MarketManagerTest, SellingIntoABuyOfferDeliversToTheOwner) {
  // The buy offer moves 5 x 10 gold into escrow at once and leaves 50. The later delivery is paid
  // from that escrow, so Bea's purse must still read 50 after it.
  entity(bea).gold = 100;
  ASSERT_TRUE(ok(create(bea, "buy", "Slime Jelly", 5, 10)));
  EXPECT_EQ(entity(bea).gold, 50);
  // Bea's gold is waiting, but Sam's depot is still empty, so the sale is refused until the units
  // are put there.
  EXPECT_EQ(accept(sam, 1, 4), SuccessResult::refuse("not_enough_items"));
  put_in_depot(sam, stack("Slime Jelly", 5));
  fx.drain();
  ASSERT_TRUE(ok(accept(sam, 1, 4)));
  // The sale brings 40 gold less a fee of 2. The fee falls on the seller even though the seller is
  // the one accepting, and the buyer's text mentions none.
  EXPECT_EQ(entity(sam).gold, 38);
  EXPECT_EQ(depot_count(sam, "Slime Jelly"), 1);
  EXPECT_EQ(M::count_items_by_name(entity(bea).items, "Slime Jelly"), 4);
  EXPECT_EQ(entity(bea).gold, 50);
  EXPECT_EQ(remaining(1), 1);
  std::vector<SentMessage> told = fx.drain_for(bea->peer_id);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].payload.get("text"), Variant("Market: you bought 4x Slime Jelly for 40 gold."));
}

TEST_F(MarketManagerTest, CancelGivesTheWholeEscrowBack) {
  put_in_depot(sam, stack("Slime Jelly", 4));
  entity(sam).items = Array{};
  entity(sam).gold = 1000;
  // Offer 1 holds 4 units and offer 2 holds 5 x 100 = 500 gold, so the two cancellations exercise
  // both kinds of escrow.
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 4, 10)));
  ASSERT_TRUE(ok(create(sam, "buy", "Arrow", 5, 100)));
  EXPECT_EQ(entity(sam).gold, 500);
  fx.drain();
  ASSERT_TRUE(ok(cancel(sam, 1)));
  // The units return to the depot they came from, not to the backpack, although that is empty and
  // has room.
  EXPECT_EQ(depot_count(sam, "Slime Jelly"), 4);
  EXPECT_TRUE(entity(sam).items.empty());
  ASSERT_TRUE(ok(cancel(sam, 2)));
  EXPECT_EQ(entity(sam).gold, 1000);
  EXPECT_TRUE(PersistenceService::load_market().value.offers.empty());
  std::vector<SentMessage> told = fx.drain_for(sam->peer_id);
  // Unlike the requester of a trade, the one who cancels is sent messages besides the reply: two
  // for each cancellation, with the text first, hence the indexes 0 and 2.
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].payload.get("text"),
            Variant("Market: your offer for 4x Slime Jelly was cancelled."));
  EXPECT_EQ(told[2].payload.get("text"), Variant("Market: your offer for 5x Arrow was cancelled."));
}

TEST_F(MarketManagerTest, LapsedOffersOfOfflineOwnersGoBackToTheirSaves) {
  put_in_depot(sam, stack("Slime Jelly", 3));
  entity(sam).gold = 100;
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 3, 10)));
  ASSERT_TRUE(ok(create(sam, "buy", "Arrow", 5, 10)));
  // At this point the save holds 50 gold and an empty depot, since 5 x 10 gold and all 3 units are
  // in escrow. The sweep has to bring it back to 100 gold and one entry of 3 units.
  go_offline(sam);
  // The clock moves by exactly the offer duration, so an offer counts as lapsed at the moment it
  // expires and not only afterwards.
  Clock::advance_unix(static_cast<double>(M::OFFER_DURATION_SEC));
  // Any request sweeps, even one that is refused.
  EXPECT_EQ(cancel(bea, 42), SuccessResult::refuse("offer_not_found"));
  EXPECT_TRUE(M::active_offers(fx.world.market_state.record()).empty());
  EXPECT_EQ(stored_gold("Sam"), 100);
  const Array depot = stored_depot("Sam");
  ASSERT_EQ(depot.size(), 1u);
  EXPECT_EQ(readers::read_int(depot[0].as_dictionary(), "quantity"), 3);
  EXPECT_TRUE(PersistenceService::load_market().value.offers.empty());
}

TEST_F(MarketManagerTest, AGhostOwnersCreditLandsInItsLiveCharacter) {
  put_in_depot(sam, stack("Slime Jelly", 3));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 3, 100)));
  // A ghost has no client to talk to, but its character is still live in the world. The credit of
  // 300 less a fee of 15 has to reach both that character and the save: written to the save alone,
  // it would be overwritten when the ghost is released.
  fx.make_ghost(*sam);
  entity(bea).gold = 1000;
  ASSERT_TRUE(ok(accept(bea, 1, 3)));
  EXPECT_EQ(entity(sam).gold, 285);
  EXPECT_EQ(stored_gold("Sam"), 285);
  EXPECT_TRUE(fx.drain_for(sam->peer_id).empty()) << "a ghost is told nothing";
  // Its release writes the live character, credit included.
  ASSERT_TRUE(PersistenceService::save_character(fx.world, *sam->session));
  EXPECT_EQ(stored_gold("Sam"), 285);
}

TEST_F(MarketManagerTest, DeliveriesFollowTheStackRuleAndOverflowToTheDepot) {
  for (int i = 0; i < 2; ++i) {
    Dictionary dagger = M::item_template("Dagger");
    // Gives the sold daggers an attack that differs from the template's, to show what the buyer
    // receives: fresh pieces made from the template, with attack 7, and not the seller's own
    // entries.
    dagger.set("attack", 99);
    put_in_depot(sam, dagger);
  }
  put_in_depot(sam, stack("Slime Jelly", 5));
  put_in_depot(sam, Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 300}});
  ASSERT_TRUE(ok(create(sam, "sell", "Dagger", 2, 1)));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 5, 1)));
  ASSERT_TRUE(ok(create(sam, "sell", "Arrow", 300, 1)));
  entity(bea).gold = 1000;

  ASSERT_TRUE(ok(accept(bea, 1, 2)));
  // Daggers do not stack, so 2 units become two backpack entries of quantity 1. The depot uid
  // belongs to the depot they left and must not travel with them.
  ASSERT_EQ(entity(bea).items.size(), 2u);
  for (const Variant& piece : entity(bea).items) {
    EXPECT_EQ(readers::read_int(piece.as_dictionary(), "attack"), 7);
    EXPECT_EQ(readers::read_int(piece.as_dictionary(), "quantity"), 1);
    EXPECT_FALSE(piece.as_dictionary().has(DepotSystem::UID_KEY));
  }

  // A full backpack without an entry of the name: everything lands in the depot.
  entity(bea).items.clear();
  // The differing names keep the rocks from being one stack, so they fill all 20 places and give
  // neither Slime Jelly nor Arrow an entry to join.
  for (int i = 0; i < 20; ++i)
    entity(bea).items.push_back(stack(("Rock " + std::to_string(i)).c_str(), 1));
  put_in_depot(bea, Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 10}});
  ASSERT_TRUE(ok(accept(bea, 2, 5)));
  EXPECT_EQ(depot_count(bea, "Slime Jelly"), 5);
  ASSERT_TRUE(ok(accept(bea, 3, 300)));
  std::vector<std::int64_t> arrows;
  for (const Variant& v : bea->session->depot_items) {
    if (readers::read_string(v.as_dictionary(), "name") == "Arrow")
      arrows.push_back(readers::read_int(v.as_dictionary(), "quantity"));
  }
  // The 300 arrows arrive as an entry of their own instead of joining the 10 already there.
  EXPECT_EQ(arrows, (std::vector<std::int64_t>{10, 300}));
  // The first arrows, the jelly and the delivered arrows took uids 1, 2 and 3. The counter must
  // move on with deliveries too, so that later entries stay distinguishable.
  EXPECT_EQ(bea->session->depot_next_uid, 4);
  EXPECT_EQ(M::count_items_by_name(stored_depot("Bea"), "Arrow"), 310);
}

TEST_F(MarketManagerTest, ATradeAtOneGoldPaysTheSellerNothing) {
  put_in_depot(sam, stack("Slime Jelly", 2));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 1, 1)));
  entity(bea).gold = 10;
  ASSERT_TRUE(ok(create(bea, "buy", "Slime Jelly", 1, 1)));
  fx.drain();
  // The fee of 1 uses up the whole price of 1, so Sam is credited nothing and is sent nothing
  // either, neither text nor market data.
  ASSERT_TRUE(ok(accept(bea, 1, 1)));
  EXPECT_EQ(entity(sam).gold, 0);
  EXPECT_TRUE(fx.drain_for(sam->peer_id).empty());
  // Here Bea is the owner and receives a unit, so she is told although the seller again earns
  // nothing. Her own accept before this queued no message for her, which leaves exactly the two
  // types checked below.
  ASSERT_TRUE(ok(accept(sam, 2, 1)));
  EXPECT_EQ(entity(sam).gold, 0);
  EXPECT_EQ(M::count_items_by_name(entity(bea).items, "Slime Jelly"), 2);
  EXPECT_EQ(types_for(bea), (std::vector<std::string>{"system_message", "market_data"}));
}

TEST_F(MarketManagerTest, ARestartListsTheStoredOffersAgain) {
  put_in_depot(sam, stack("Slime Jelly", 2));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 2, 7)));
  // Drops the board held in memory, so the next request has to read it back from the store as a
  // newly started server would.
  fx.world.market_state.unload();
  const Dictionary r = as_received(open(sam, merchant_id));
  EXPECT_EQ(readers::read_array(r, "offers").size(), 1u);
  EXPECT_EQ(readers::read_array(r, "my_offers").size(), 1u);
}

// A board written by hand (or by an older server) is listed and stored back entry for entry as
// it was written: other key orders, missing, added or wrongly typed keys, ended offers and
// entries that are no offers at all. Only what a trade changes is brought up to date.
TEST_F(MarketManagerTest, AHandMadeBoardIsListedAndStoredAsItWasWritten) {
  const double now = Clock::unix_seconds();
  auto offer = [&](std::int64_t id) {
    return Dictionary{{"offer_id", id},          {"owner_name", "Bea"},
                      {"offer_type", "sell"},    {"item_name", "Slime Jelly"},
                      {"quantity", 5},           {"remaining", 5},
                      {"unit_price", 10},        {"created_at", now},
                      {"expires_at", now + 9e5}, {"status", "active"}};
  };
  const Dictionary written = offer(1); // the form the server itself writes
  // The owner's name in capitals must still match Bea: her my_offers contains this entry and also
  // the one written in lower case.
  const Dictionary reordered{{"status", "active"},
                             {"offer_id", 2},
                             {"owner_name", "BEA"},
                             {"offer_type", "sell"},
                             {"item_name", "Slime Jelly"},
                             {"quantity", 4},
                             {"remaining", 4},
                             {"unit_price", 3},
                             {"created_at", now},
                             {"expires_at", now + 9e5},
                             {"note", "hand-made"}};
  // Here remaining is text, so the offer is listed as it stands but refuses an accept with
  // invalid_quantity. The whole-number expires_at must not turn into a floating-point value on the
  // way to the client or back to the store.
  const Dictionary sparse{{"offer_id", 3},
                          {"owner_name", "bea"},
                          {"offer_type", "buy"},
                          {"item_name", "Arrow"},
                          {"remaining", "2"},
                          {"unit_price", 5},
                          {"expires_at", static_cast<long long>(now) + 900000},
                          {"status", "active"}};
  const Dictionary ended{{"offer_id", 4}, {"status", "completed"}};
  const Dictionary shadowed = offer(4); // listed, but the ended entry before it has its id
  // The offer is listed and does not get swept away, yet accepting it is refused as
  // offer_not_found.
  Dictionary no_expiry = offer(5);
  no_expiry.set("expires_at", std::nan(""));
  const Dictionary old_trade{{"buyer_name", "sam"}, {"total", 3}};
  ASSERT_TRUE(DatabaseService::save_record(
      PersistenceService::MARKET_TABLE, PersistenceService::MARKET_KEY,
      Dictionary{
          {"extra", 1},
          {"offers", Array{written, "not an offer", reordered, sparse, ended, shadowed, no_expiry}},
          {"history", Array{7, old_trade}},
          {"next_offer_id", 9.0}}));
  // Compared as bytes: types and key order count, and a NaN is not equal to itself.
  auto bytes = [](const Variant& v) { return MessagePackCodec::encode(v); };
  // Of the seven entries the text and the ended offer are left out, and the others keep their
  // order. The shadowed offer is listed, but a lookup by id 4 stops at the ended entry before it,
  // so it cannot be accepted yet.
  const Array listed{written, reordered, sparse, shadowed, no_expiry};

  const Dictionary seen_by_sam = as_received(open(sam, merchant_id));
  EXPECT_EQ(bytes(seen_by_sam.get("offers")), bytes(listed));
  EXPECT_EQ(bytes(seen_by_sam.get("my_offers")), bytes(Array{}));
  // The bare 7 is left out of the reply, while the old trade is shown to Sam because its
  // lower-case buyer name matches his.
  EXPECT_EQ(bytes(seen_by_sam.get("history")), bytes(Array{old_trade}));
  EXPECT_EQ(bytes(as_received(open(bea, merchant_id)).get("my_offers")), bytes(listed));

  entity(sam).gold = 100;
  EXPECT_EQ(accept(sam, 3, 1), SuccessResult::refuse("invalid_quantity")) << "text remaining";
  EXPECT_EQ(accept(sam, 4, 1), SuccessResult::refuse("offer_not_found")) << "ended first";
  EXPECT_EQ(accept(sam, 5, 1), SuccessResult::refuse("offer_not_found")) << "never open";
  ASSERT_TRUE(ok(accept(sam, 2, 1)));
  // One unit at 3 gold less the fee of 1. The credit reaches Bea although the offer spells her
  // name in capitals.
  EXPECT_EQ(entity(bea).gold, 2);

  Dictionary traded = reordered;
  // Only this value changes, from 4 to 3; the original quantity, the key order and the note have
  // to come through the trade untouched.
  traded.set("remaining", 3);
  // The new trade goes to the front of the history. It takes the buyer's name from the character
  // and the seller's as the offer spells it, and its timestamp can equal now because the clock
  // stands still unless the test moves it.
  const Dictionary trade{{"offer_id", 2},       {"item_name", "Slime Jelly"},
                         {"quantity", 1},       {"unit_price", 3},
                         {"total", 3},          {"fee", 1},
                         {"buyer_name", "Sam"}, {"seller_name", "BEA"},
                         {"timestamp", now}};
  // Storing the board drops the text entry, the ended offer and the extra key from the record, but
  // keeps the bare 7 in the history even though replies leave it out.
  const Dictionary stored{{"offers", Array{written, traded, sparse, shadowed, no_expiry}},
                          {"history", Array{trade, 7, old_trade}},
                          {"next_offer_id", 1}};
  EXPECT_EQ(bytes(DatabaseService::load_record(PersistenceService::MARKET_TABLE,
                                               PersistenceService::MARKET_KEY)
                      .value),
            bytes(stored));
  EXPECT_EQ(bytes(as_received(open(sam, merchant_id)).get("offers")),
            bytes(Array{written, traded, sparse, shadowed, no_expiry}));
}

TEST_F(MarketManagerTest, UnreadableRecordsAreKeptAndNothingIsLost) {
  ScopedLogCapture quiet;
  const auto market_file =
      fx.store.record_file(PersistenceService::MARKET_TABLE, PersistenceService::MARKET_KEY);
  store_files::write_bytes(market_file, "\xc1");
  // The request is refused and the damaged record stays as it is. Treating it as an empty board
  // would overwrite it with the next change.
  EXPECT_EQ(open(sam, merchant_id), SuccessResult::refuse("storage_error"));
  EXPECT_TRUE(PersistenceService::load_market().unreadable());
  ASSERT_TRUE(DatabaseService::delete_record(PersistenceService::MARKET_TABLE,
                                             PersistenceService::MARKET_KEY));

  // The lapsed offer of an owner whose depot cannot be read waits; no one can take it.
  put_in_depot(sam, stack("Slime Jelly", 3));
  ASSERT_TRUE(ok(create(sam, "sell", "Slime Jelly", 3, 10)));
  // Must come before the depot file is damaged, because it saves the depot and would replace the
  // bad bytes with a readable record.
  go_offline(sam);
  const auto depot_file = fx.store.record_file(PersistenceService::DEPOT_TABLE, "Sam");
  store_files::write_bytes(depot_file, "\xc1");
  Clock::advance_unix(static_cast<double>(M::OFFER_DURATION_SEC) + 1);
  entity(bea).gold = 1000;
  // The offer has lapsed, so nobody may trade it, but its 3 units cannot be handed back either.
  // They stay in escrow on the board until the depot can be read again.
  EXPECT_EQ(accept(bea, 1, 1), SuccessResult::refuse("offer_not_found"));
  EXPECT_EQ(remaining(1), 3);
  EXPECT_TRUE(PersistenceService::load_player_depot("Sam").unreadable());
  // Mended: the next request gives the units back.
  ASSERT_TRUE(PersistenceService::save_player_depot("Sam", Array{}, 1));
  // Opening the market sweeps like any other request. This time the return succeeds, so the offer
  // leaves the board and the 3 units appear in the saved depot.
  ASSERT_TRUE(ok(open(bea, merchant_id)));
  EXPECT_EQ(M::find_offer(fx.world.market_state.record(), 1), nullptr);
  EXPECT_EQ(M::count_items_by_name(stored_depot("Sam"), "Slime Jelly"), 3);
}

TEST_F(MarketManagerTest, AGroupThatIsNotWrittenChangesNothing) {
  put_in_depot(sam, stack("Slime Jelly", 3));
  entity(sam).gold = 100;
  const Array depot = sam->session->depot_items;
  ScopedLogCapture quiet;
  // Made after the setup, so that the writes that fail are those of the two requests below.
  BlockedStore blocked;
  EXPECT_EQ(create(sam, "sell", "Slime Jelly", 3, 10), SuccessResult::refuse("storage_error"));
  EXPECT_EQ(create(sam, "buy", "Arrow", 3, 10), SuccessResult::refuse("storage_error"));
  // Depot, purse and board must all stand as before. Had the units or the gold been taken despite
  // the failed write, they would belong to no offer.
  EXPECT_EQ(sam->session->depot_items, depot);
  EXPECT_EQ(entity(sam).gold, 100);
  EXPECT_TRUE(M::active_offers(fx.world.market_state.record()).empty());
  blocked.unblock();
  // The same request as the first refused one now succeeds, which shows that the failures left its
  // 3 units free to offer.
  EXPECT_TRUE(ok(create(sam, "sell", "Slime Jelly", 3, 10)));
}

// Units per item over backpacks, depots and sell escrow, and gold over purses, buy escrow and
// the fees paid, stay constant whatever mix of requests and lapses runs.
TEST_F(MarketManagerTest, SeededMixKeepsEveryUnitAndCoin) {
  ScopedLogCapture quiet;
  const char* items[] = {"Slime Jelly", "Dagger", "Arrow"};
  std::vector<std::shared_ptr<ClientConnection>> owners{sam, bea};
  // Appends to the list, so Dan ends up at index 3 and Eve at index 4, the positions used when
  // they leave the mix below.
  for (const char* name : {"Cid", "Dan", "Eve", "Fay"})
    owners.push_back(player(name, static_cast<int>(owners.size())));
  for (const auto& c : owners) {
    entity(c).gold = 5000;
    put_in_depot(c, stack("Slime Jelly", 40));
    for (int i = 0; i < 5; ++i)
      put_in_depot(c, M::item_template("Dagger"));
    put_in_depot(c, Dictionary{{"name", "Arrow"}, {"slot", "ammo"}, {"quantity", 100}});
  }
  // Dan goes offline, Eve becomes a ghost.
  auto saved = [&](const std::string& name) { return PersistenceService::load_player(name).value; };
  // An offline owner is counted from the saves, because the session kept by the test no longer
  // receives credits. A ghost is absent from the connections as well but still has a live
  // character, so it is counted from memory.
  auto units = [&](const char* item) {
    std::int64_t n = 0;
    for (const auto& c : owners) {
      const bool away = !fx.world.connections.contains(c->peer_id) && !c->session->is_ghost;
      n += M::count_items_by_name(away ? saved(c->session->display_name)->items : entity(c).items,
                                  item);
      n += M::count_items_by_name(
          away ? stored_depot(c->session->display_name) : c->session->depot_items, item);
    }
    for (const MarketOffer& o : M::active_offers(fx.world.market_state.record())) {
      if (o.item_name == item)
        n += M::escrow_units(o);
    }
    return n;
  };
  auto gold = [&] {
    std::int64_t n = 0;
    for (const auto& c : owners) {
      const bool away = !fx.world.connections.contains(c->peer_id) && !c->session->is_ghost;
      n += away ? saved(c->session->display_name)->gold : entity(c).gold;
    }
    for (const MarketOffer& o : M::active_offers(fx.world.market_state.record()))
      n += M::escrow_gold(o);
    // Fees have left the purses and are found only in the trade history, so each one must still be
    // there for the sum to balance.
    for (const Variant& h : fx.world.market_state.record().history)
      n += readers::read_int(h.as_dictionary(), "fee");
    return n;
  };
  std::map<std::string, std::int64_t> units_before;
  for (const char* item : items)
    units_before[item] = units(item);
  const std::int64_t gold_before = gold();

  // The fixed seed makes repeated runs draw the same numbers, so a failing sum can be studied
  // again. It is installed after the starting totals have been taken.
  Rng::install(std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::SEEDED, 2024));
  // Both ends are included, so an index is drawn from 0 to size - 1, and a list must not be empty
  // when one is drawn from it.
  auto pick = [](std::int64_t lo, std::int64_t hi) { return Rng::randi_range(lo, hi); };
  int trades = 0;
  for (int step = 0; step < 400 && trades < 500; ++step) {
    if (step == 50)
      go_offline(owners[3]);
    if (step == 80)
      fx.make_ghost(*owners[4]);
    // Rebuilt at each step, because only connected characters can send requests. Offers of Dan and
    // Eve stay on the board after they leave and can still be traded or lapse.
    std::vector<std::shared_ptr<ClientConnection>> active;
    for (const auto& c : owners) {
      if (fx.world.connections.contains(c->peer_id))
        active.push_back(c);
    }
    const auto& who =
        active[static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(active.size()) - 1))];
    // A list of copies, so the chosen offer stays readable while the request sweeps and changes
    // the board. An offer that has lapsed in the meantime is simply refused.
    const std::vector<MarketOffer> offers = M::active_offers(fx.world.market_state.record());
    switch (pick(0, 4)) {
    case 0:
    case 1:
      create(who, pick(0, 1) ? "sell" : "buy", items[pick(0, 2)], pick(1, 12), pick(1, 60));
      break;
    case 2:
      if (!offers.empty()) {
        const MarketOffer& o =
            offers[static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(offers.size()) - 1))];
        // The requester is seldom the owner, so many of these are refused; a refusal must leave
        // the sums alone just as a success does.
        cancel(who, o.offer_id);
      }
      break;
    default:
      if (!offers.empty()) {
        const MarketOffer& o =
            offers[static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(offers.size()) - 1))];
        if (ok(accept(who, o.offer_id, pick(1, o.remaining))))
          ++trades;
      }
    }
    Clock::advance_unix(static_cast<double>(pick(0, 9000)));
  }
  // Guards against a mix in which nearly everything was refused, where unchanged sums would prove
  // little.
  EXPECT_GT(trades, 20);
  for (const char* item : items)
    EXPECT_EQ(units(item), units_before[item]) << item;
  EXPECT_EQ(gold(), gold_before);
}

} // namespace
} // namespace kasdor
