/*
 * Drives the trade handlers and the trade tick in a fixture world and checks the replies, queued
 * events, backpacks, gold, log lines and stored records. A trade starts as a request, opens on the
 * accept, and then takes offers that leave the backpack and purse at once and are held in the
 * session. It ends in a swap when both confirmations stand, or in a cancellation that hands the
 * held goods back. Refusal tables often break several conditions in one row, so the expected
 * reason also fixes the order of the checks. Tests that count events clear the queues first, so
 * that the setup is not counted.
 */
#include "server/managers/trade_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_manager.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/managers/respawn_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/ground_item_bag.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/trade_session.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/trade_system.hpp"
#include "tests/support/blocked_store.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using Handler = Dictionary (*)(World&, ClientConnection&, const Dictionary&);
using State = TradeSession::State;

// A stack entry as the backpack holds it. Entries are compared as whole dictionaries, so a missing
// or extra key fails a test just as a wrong quantity does.
Variant jelly(std::int64_t quantity) {
  return Dictionary{{"name", "Slime Jelly"}, {"quantity", quantity}};
}
Variant sword() { return WeaponData::get_equipment_template("Spike Sword"); }
Variant mace() { return WeaponData::get_equipment_template("Mace"); }
// An entry as it looks inside an offer: the backpack entry plus the uid that names it for a later
// removal.
Variant offered(Variant entry, std::int64_t uid) {
  entry.as_dictionary().set(TradeSystem::UID_KEY, uid);
  return entry;
}

// Replies are compared whole, so an added key in a plain success would fail these tests too.
const Dictionary OK{{"ok", true}};
Dictionary refused(const char* reason) { return Dictionary{{"ok", false}, {"reason", reason}}; }

// Ann (side a) and Bob (side b) on neighbouring tiles, Cid beside Bob.
struct Traders {
  // Ann's jelly is index 0 and her sword index 1, which makes index 2 the first one past her
  // backpack. Cid gets no items and joins no trade here, so he serves as the outsider.
  Traders() {
    ann = fx.connect("Ann", tile_centre(0, 0));
    bob = fx.connect("Bob", tile_centre(1, 0));
    cid = fx.connect("Cid", tile_centre(1, 1));
    of(ann).items = Array{jelly(100), sword()};
    of(ann).gold = 100;
    of(bob).items = Array{mace()};
    of(bob).gold = 50;
  }
  // Returns the live entity, so assigning through it changes the world directly, without any
  // handler or event.
  static PlayerEntity& of(const std::shared_ptr<ClientConnection>& c) {
    return *c->session->entity;
  }
  static std::int64_t id(const std::shared_ptr<ClientConnection>& c) {
    return c->session->entity_id;
  }
  // Calls a handler straight away with the sender's connection. Leaving out the payload sends an
  // empty dictionary, which the tests use for requests without fields.
  Dictionary call(Handler h, const std::shared_ptr<ClientConnection>& c, Dictionary p = {}) {
    return h(fx.world, *c, p);
  }
  // A successful reply also carries the session id, so callers read only its ok field instead of
  // comparing it with OK.
  Dictionary ask(const std::shared_ptr<ClientConnection>& from,
                 const std::shared_ptr<ClientConnection>& to) {
    return call(&TradeManager::handle_request_send, from, {{"target_id", id(to)}});
  }
  // Ann asks, Bob accepts.
  void open() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries
    // on with a trade that is not open.
    ASSERT_EQ(readers::read_bool(ask(ann, bob), "ok"), true);
    ASSERT_EQ(call(&TradeManager::handle_accept, bob), OK);
  }
  // 30 Slime Jelly and 40 gold against the mace and 10 gold.
  void offer_both() {
    // Needs an open trade. Afterwards Ann has 70 jelly, the sword and 60 gold, while Bob has an
    // empty backpack and 40 gold; the rest is held in the session.
    ASSERT_EQ(call(&TradeManager::handle_add_item, ann, {{"item_index", 0}, {"quantity", 30}}), OK);
    ASSERT_EQ(call(&TradeManager::handle_offer_gold, ann, {{"amount", 40}}), OK);
    ASSERT_EQ(call(&TradeManager::handle_add_item, bob, {{"item_index", 0}}), OK);
    ASSERT_EQ(call(&TradeManager::handle_offer_gold, bob, {{"amount", 10}}), OK);
  }
  // Looks the trade up through Ann, whether pending or open, and gives null once it has ended. A
  // trade between other players is not found here.
  std::shared_ptr<TradeSession> trade() { return fx.world.find_trade_for_entity(id(ann)); }
  std::int64_t now() { return Clock::now_ms(); }

  // Declared ahead of the connections, so it is destroyed after them.
  WorldFixture fx;
  std::shared_ptr<ClientConnection> ann, bob, cid;
};

// Inheriting from Traders lets the tests use the players and helpers by name. The table tests
// build a Traders of their own for each row instead, so that no row sees what another did.
class TradeManagerTest : public ::testing::Test, public Traders {};

// The trade tick, that long after the last activity.
Dictionary tick_after(Traders& t, std::int64_t ms) {
  // The time is counted from the session's own last activity, so timeouts need no waiting. A trade
  // must exist, because the lookup is dereferenced. The empty result only lets this serve as an
  // ending in the cancellation table.
  TradeManager::tick_active_trades(t.fx.world, t.trade()->last_activity_ms + ms);
  return {};
}

TEST_F(TradeManagerTest, ARequestCreatesOnePendingTradeAndTellsOnlyTheTarget) {
  fx.clear_queues();
  EXPECT_EQ(ask(ann, bob), (Dictionary{{"ok", true}, {"session_id", 1}}));
  // One event in the whole world means that the asker learns the outcome from the reply alone.
  ASSERT_EQ(fx.world.outbound_events.size(), 1u);
  const OutboundEvent& pushed = fx.world.outbound_events.front();
  EXPECT_EQ(pushed.peer_id, bob->peer_id);
  EXPECT_EQ(pushed.type(), P::TRADE_REQUEST_RECEIVED);
  EXPECT_EQ(pushed.payload(),
            (Dictionary{{"session_id", 1}, {"from_entity_id", id(ann)}, {"from_name", "Ann"}}));
  // The session is already registered under the asker while the target has yet to answer.
  ASSERT_TRUE(trade());
  EXPECT_EQ(trade()->state, State::REQUESTED);
  EXPECT_EQ(fx.world.active_trades.size(), 1u);
}

// All rows share one world, unlike the other refusal tables, so each row must first undo what an
// earlier one arranged. Eve asking herself while busy gets invalid_target, which puts that check
// ahead of already_trading.
TEST_F(TradeManagerTest, RequestRefusalsInCheckOrder) {
  // The ghost and the slime stand on a tile next to Ann, so distance cannot be why they are
  // refused.
  auto ghost = fx.add_ghost("Gus", tile_centre(0, 1));
  const std::int64_t slime = fx.world.spawn_monster("slime", tile_centre(0, 1))->id;
  auto eve = fx.connect("Eve", tile_centre(-1, 0));
  auto dan = fx.connect("Dan", tile_centre(-1, -1));
  ASSERT_EQ(readers::read_bool(ask(eve, dan), "ok"), true); // Eve and Dan are busy
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::shared_ptr<ClientConnection> from;
    Dictionary payload;
    const char* reason;
  };
  // Returns a function that moves the player when it is run, not when the table is built. It
  // captures by value, since it outlives the call that made it.
  auto at = [](const std::shared_ptr<ClientConnection>& c, Vector2 p, const char* floor) {
    return [c, p, floor] {
      c->session->position = p;
      c->session->map_id = floor;
    };
  };
  // Several rows would also fail a later check. Bob dead, in the cave and at tile (9, 9) must give
  // player_dead, so death is tested before floor and distance; alive at that same place he gives
  // different_map, so floor comes before distance.
  const Case cases[] = {
      {"oneself, even while busy", {}, eve, {{"target_id", id(eve)}}, "invalid_target"},
      {"while busy, even towards nobody", {}, eve, {{"target_id", 9999}}, "already_trading"},
      {"no such entity", {}, ann, {{"target_id", 9999}}, "target_not_found"},
      {"no target id", {}, ann, {}, "target_not_found"},
      {"a monster", {}, ann, {{"target_id", slime}}, "target_not_found"},
      {"a ghost", {}, ann, {{"target_id", id(ghost)}}, "target_not_found"},
      {"a busy target, even far away", {}, cid, {{"target_id", id(dan)}}, "target_busy"},
      {"a dead target, even on another floor",
       [&] {
         of(bob).hp = 0;
         at(bob, tile_centre(9, 9), "cave")();
       },
       ann,
       {{"target_id", id(bob)}},
       "player_dead"},
      {"a dead asker", [&] { of(ann).hp = 0; }, ann, {{"target_id", id(bob)}}, "player_dead"},
      {"another floor, even far away",
       at(bob, tile_centre(9, 9), "cave"),
       ann,
       {{"target_id", id(bob)}},
       "different_map"},
      {"far apart",
       at(bob, Vector2{500, 500}, "overworld"),
       ann,
       {{"target_id", id(bob)}},
       "too_far"},
      {"the same tile",
       at(bob, tile_centre(0, 0), "overworld"),
       ann,
       {{"target_id", id(bob)}},
       "too_far"},
  };
  fx.floor("cave");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back the health and place that a previous row may have changed; without this a dead Bob
    // would decide the rows after him.
    of(ann).hp = of(bob).hp = 100;
    at(bob, tile_centre(1, 0), "overworld")();
    if (c.arrange)
      c.arrange();
    EXPECT_EQ(call(&TradeManager::handle_request_send, c.from, c.payload), refused(c.reason));
    // A refused request must neither leave a session behind nor disturb the one that is already
    // there.
    EXPECT_EQ(fx.world.active_trades.size(), 1u) << "only Eve's";
  }
}

// An accept from the wrong player leaves the trade alone, while one that fails on the state of the
// two sides ends it. Each row gets fresh Traders because of those endings.
TEST(TradeManager, AcceptRefusalsInCheckOrder) {
  struct Case {
    const char* what;
    std::function<void(Traders&)> arrange;
    // A pointer to a member, because the table is built before any Traders exists. The loop
    // applies it to the current row's object to find the sender.
    std::shared_ptr<ClientConnection> Traders::*from;
    const char* reason;
    // Whether the refusal also ends the trade, which is compared with the list of active trades
    // being empty.
    bool cancels;
  };
  const Case cases[] = {
      {"no trade", [](Traders&) {}, &Traders::cid, "no_pending_request", false},
      {"an open trade",
       [](Traders& t) { ASSERT_EQ(t.call(&TradeManager::handle_accept, t.bob), OK); },
       &Traders::bob, "no_pending_request", false},
      {"the asker", [](Traders&) {}, &Traders::ann, "not_recipient", false},
      {"the asker dropped, even while dead",
       [](Traders& t) {
         // Both conditions hold at once, so the expected reason shows that the asker's presence is
         // checked before the asker's health.
         t.fx.make_ghost(*t.ann);
         t.of(t.ann).hp = 0;
       },
       &Traders::bob, "requester_offline", true},
      {"a dead asker", [](Traders& t) { t.of(t.ann).hp = 0; }, &Traders::bob, "player_dead", true},
      {"another floor",
       [](Traders& t) {
         t.fx.floor("cave");
         t.ann->session->map_id = "cave";
       },
       &Traders::bob, "different_map", true},
      {"moved apart",
       [](Traders& t) {
         t.ann->session->position = Vector2{500, 500};
       },
       &Traders::bob, "too_far", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Traders t;
    ASSERT_EQ(readers::read_bool(t.ask(t.ann, t.bob), "ok"), true);
    c.arrange(t);
    t.fx.clear_queues();
    EXPECT_EQ(t.call(&TradeManager::handle_accept, t.*c.from), refused(c.reason));
    EXPECT_EQ(t.fx.world.active_trades.empty(), c.cancels);
    if (c.cancels) {
      // The recipient gets the reason twice, in the reply and in the cancellation event, and both
      // must agree.
      ASSERT_EQ(t.fx.queued_to(t.bob->peer_id, P::TRADE_CANCELLED).size(), 1u);
      EXPECT_EQ(t.fx.queued_to(t.bob->peer_id).front().payload().get("reason"), Variant(c.reason));
    }
  }
}

// A refused offer, removal, confirmation or ending must leave the session, the goods and the event
// queue as they were.
TEST(TradeManager, OfferRefusalsInCheckOrderChangeNothing) {
  struct Case {
    const char* what;
    // False leaves the trade as Ann's unanswered request, which is how the rows marked pending are
    // set up.
    bool open;
    std::shared_ptr<ClientConnection> Traders::*from;
    Handler handler;
    Dictionary payload;
    const char* reason;
  };
  using T = Traders;
  // Pending rows send bad values on purpose: index 99, uid 99 and amount -1 all give not_trading,
  // so the state is checked before the payload. Confirming a pending trade differs from these and
  // gives no_active_trade. The limits are tried one past the edge, with 101 of 100 jelly and 101
  // of 100 gold.
  const Case cases[] = {
      {"decline without a trade",
       true,
       &T::cid,
       &TradeManager::handle_decline,
       {},
       "no_active_trade"},
      {"cancel without a trade",
       true,
       &T::cid,
       &TradeManager::handle_cancel,
       {},
       "no_active_trade"},
      {"add without a trade",
       true,
       &T::cid,
       &TradeManager::handle_add_item,
       {{"item_index", 0}},
       "no_active_trade"},
      {"add while pending",
       false,
       &T::ann,
       &TradeManager::handle_add_item,
       {{"item_index", 99}},
       "not_trading"},
      {"add past the backpack",
       true,
       &T::ann,
       &TradeManager::handle_add_item,
       {{"item_index", 2}},
       "item_not_found"},
      {"add with no index", true, &T::ann, &TradeManager::handle_add_item, {}, "item_not_found"},
      {"add more than the stack",
       true,
       &T::ann,
       &TradeManager::handle_add_item,
       {{"item_index", 0}, {"quantity", 101}},
       "invalid_quantity"},
      {"remove without a trade",
       true,
       &T::cid,
       &TradeManager::handle_remove_item,
       {{"trade_uid", 1}},
       "no_active_trade"},
      {"remove while pending",
       false,
       &T::ann,
       &TradeManager::handle_remove_item,
       {{"trade_uid", 99}},
       "not_trading"},
      {"remove a uid never given",
       true,
       &T::ann,
       &TradeManager::handle_remove_item,
       {{"trade_uid", 99}},
       "item_not_found"},
      {"gold without a trade",
       true,
       &T::cid,
       &TradeManager::handle_offer_gold,
       {{"amount", 1}},
       "no_active_trade"},
      {"gold while pending",
       false,
       &T::ann,
       &TradeManager::handle_offer_gold,
       {{"amount", -1}},
       "not_trading"},
      {"more gold than carried",
       true,
       &T::ann,
       &TradeManager::handle_offer_gold,
       {{"amount", 101}},
       "invalid_quantity"},
      {"negative gold",
       true,
       &T::ann,
       &TradeManager::handle_offer_gold,
       {{"amount", -1}},
       "invalid_quantity"},
      {"confirm without a trade",
       true,
       &T::cid,
       &TradeManager::handle_confirm,
       {},
       "no_active_trade"},
      {"confirm while pending",
       false,
       &T::ann,
       &TradeManager::handle_confirm,
       {},
       "no_active_trade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Traders t;
    if (c.open) {
      t.open();
    } else {
      ASSERT_EQ(readers::read_bool(t.ask(t.ann, t.bob), "ok"), true);
    }
    // A copy, not the shared pointer, because comparing the live session with itself would hide
    // any change.
    const TradeSession before = *t.trade();
    t.fx.clear_queues();
    EXPECT_EQ(t.call(c.handler, t.*c.from, c.payload), refused(c.reason));
    EXPECT_EQ(t.trade()->to_dict(), before.to_dict());
    EXPECT_EQ(t.of(t.ann).items, (Array{jelly(100), sword()}));
    EXPECT_EQ(t.of(t.ann).gold, 100);
    EXPECT_EQ(t.of(t.cid).items, Array{});
    // The refusal goes to the sender as a reply only; the other side is not told of a failed
    // attempt.
    EXPECT_TRUE(t.fx.world.outbound_events.empty());
  }
}

// One change is sent to both players, and each message is turned round so that mine and theirs fit
// its reader.
TEST_F(TradeManagerTest, EachOfferChangeShowsBothSidesTheirOwnView) {
  open();
  fx.clear_queues();
  ASSERT_EQ(call(&TradeManager::handle_add_item, ann, {{"item_index", 0}, {"quantity", 30}}), OK);
  const auto to_ann = fx.queued_to(ann->peer_id, P::TRADE_STATE);
  const auto to_bob = fx.queued_to(bob->peer_id, P::TRADE_STATE);
  ASSERT_EQ(to_ann.size(), 1u);
  ASSERT_EQ(to_bob.size(), 1u);
  EXPECT_EQ(fx.world.outbound_events.front().peer_id, ann->peer_id) << "side a first";
  // The first entry offered in a session gets uid 1.
  const Array offer{offered(jelly(30), 1)};
  // The offer has already left the backpack: 30 of the 100 jelly are under items_mine and 70
  // remain under items. Gold still reads 100 because none was offered.
  EXPECT_EQ(to_ann[0].payload(), (Dictionary{{"session_id", 1},
                                             {"other_name", "Bob"},
                                             {"items_mine", offer},
                                             {"items_theirs", Array{}},
                                             {"gold_mine", 0},
                                             {"gold_theirs", 0},
                                             {"confirmed_mine", false},
                                             {"confirmed_theirs", false},
                                             {"items", Array{jelly(70), sword()}},
                                             {"gold", 100}}));
  EXPECT_EQ(to_bob[0].payload().get("other_name"), Variant("Ann"));
  EXPECT_EQ(to_bob[0].payload().get("items_theirs"), Variant(offer));
  EXPECT_EQ(to_bob[0].payload().get("items"), Variant(Array{mace()}));
}

// A confirmation holds only for the offer it was given for. Ann confirms, Bob then changes his
// gold, and Bob's own confirmation must not complete a deal that Ann has not seen.
TEST_F(TradeManagerTest, AChangedOfferNeedsBothConfirmationsAnew) {
  open();
  offer_both();
  EXPECT_EQ(call(&TradeManager::handle_confirm, ann), OK);
  EXPECT_EQ(call(&TradeManager::handle_confirm, ann), OK) << "again: still waiting";
  // The new amount replaces the old one and is not added to it, so Bob now offers 5, with 45 left
  // in his purse.
  ASSERT_EQ(call(&TradeManager::handle_offer_gold, bob, {{"amount", 5}}), OK);
  EXPECT_EQ(call(&TradeManager::handle_confirm, bob), OK);
  ASSERT_TRUE(trade()) << "Ann has not confirmed Bob's new offer";
  EXPECT_EQ(trade()->state, State::TRADING);
  // Ann's offered 30 jelly are still held by the session, which shows that nothing was swapped
  // yet.
  EXPECT_EQ(of(ann).items, (Array{jelly(70), sword()}));
  fx.clear_queues();
  EXPECT_EQ(call(&TradeManager::handle_confirm, ann), OK);
  EXPECT_FALSE(trade());
  // Ann kept 60 after offering 40 and receives 5, which makes 65. Bob kept 45 and receives 40,
  // which makes 85.
  EXPECT_EQ(of(ann).gold, 65);
  EXPECT_EQ(of(bob).gold, 85);
  EXPECT_TRUE(fx.queued_to(ann->peer_id, P::TRADE_STATE).empty()) << "only the completion";
}

// Both sides offer all their gold, so the final purses are simply exchanged, and the stored
// records are compared with the live players.
TEST_F(TradeManagerTest, TheSwapIsStoredForBothAndPushedToBoth) {
  of(bob).gold = 20;
  open();
  // Without a quantity the whole stack of 100 is offered, so no jelly entry stays behind in Ann's
  // backpack.
  ASSERT_EQ(call(&TradeManager::handle_add_item, ann, {{"item_index", 0}}), OK);
  ASSERT_EQ(call(&TradeManager::handle_offer_gold, ann, {{"amount", 100}}), OK);
  ASSERT_EQ(call(&TradeManager::handle_add_item, bob, {{"item_index", 0}}), OK);
  ASSERT_EQ(call(&TradeManager::handle_offer_gold, bob, {{"amount", 20}}), OK);
  ASSERT_EQ(call(&TradeManager::handle_confirm, bob), OK);
  fx.clear_queues();
  ScopedLogCapture log;
  EXPECT_EQ(call(&TradeManager::handle_confirm, ann), OK);

  // What was not offered keeps its place and the received entry follows it. The uid belongs to the
  // session, and an entry that kept it would not equal a plain mace.
  EXPECT_EQ(of(ann).items, (Array{sword(), mace()})) << "no _trade_uid arrives";
  EXPECT_EQ(of(ann).gold, 20);
  EXPECT_EQ(of(bob).items, (Array{jelly(100)}));
  EXPECT_EQ(of(bob).gold, 100);
  EXPECT_TRUE(fx.world.active_trades.empty());
  // The completion takes exactly one event for each player, side a first, and carries the new
  // backpack and purse.
  ASSERT_EQ(fx.world.outbound_events.size(), 2u);
  EXPECT_EQ(fx.world.outbound_events[0].peer_id, ann->peer_id);
  EXPECT_EQ(fx.world.outbound_events[0].type(), P::TRADE_COMPLETED);
  EXPECT_EQ(fx.world.outbound_events[0].payload(),
            (Dictionary{{"items", Array{sword(), mace()}}, {"gold", 20}}));
  EXPECT_EQ(fx.world.outbound_events[1].peer_id, bob->peer_id);
  // The log counts entries, not units: the stack of 100 jelly is items_from_Ann=1.
  EXPECT_TRUE(log.contains("[Trade] session=1 Ann<->Bob items_from_Ann=1 gold_from_Ann=100 "
                           "items_from_Bob=1 gold_from_Bob=20 resultado=completed"));
  // Loading again proves that the swap was written during the confirmation, since no other save is
  // asked for here.
  EXPECT_EQ(PersistenceService::load_player("Ann").value->items, of(ann).items);
  EXPECT_EQ(PersistenceService::load_player("Ann").value->gold, 20);
  EXPECT_EQ(PersistenceService::load_player("Bob").value->items, of(bob).items);
  EXPECT_EQ(PersistenceService::load_player("Bob").value->gold, 100);
}

// Every way a trade ends without the swap gives each side back what it offered.
TEST(TradeManager, EveryCancellationGivesTheEscrowBack) {
  struct Case {
    const char* what;
    bool offers; // open with offers from both sides, else a pending invitation
    // Performs the step that ends the trade and returns its reply, or an empty dictionary where no
    // request was involved.
    std::function<Dictionary(Traders&)> end;
    const char* reason;
    Dictionary reply; // of the request that ended it; empty for the tick and the disconnect
    std::function<void(Traders&)> arrange = {}; // after the offers
  };
  using T = Traders;
  // Makes an ending out of a delay. At 60000 ms the trade must go, while another test keeps one
  // alive at 59999 ms, so the limit itself already counts as timed out.
  auto tick_at = [](std::int64_t ms) { return [ms](T& t) { return tick_after(t, ms); }; };
  // The first confirmation must succeed even when a side has walked off or has no room. Those
  // conditions are tested when the second one would complete the swap, and that reply is the one
  // handed back.
  auto confirm_both = [](T& t) {
    EXPECT_EQ(t.call(&TradeManager::handle_confirm, t.ann), OK);
    return t.call(&TradeManager::handle_confirm, t.bob);
  };
  const Case cases[] = {
      {"declined while pending", false,
       [](T& t) { return t.call(&TradeManager::handle_decline, t.bob); }, "declined", OK},
      {"declined while open", true,
       [](T& t) { return t.call(&TradeManager::handle_decline, t.ann); }, "declined", OK},
      {"cancelled by side a", true,
       [](T& t) { return t.call(&TradeManager::handle_cancel, t.ann); }, "cancelled_by_player", OK},
      {"pending for 60000 ms", false, tick_at(60000), "timeout", {}},
      {"idle for 60000 ms", true, tick_at(60000), "timeout", {}},
      {"the asker left before the accept", false,
       [](T& t) {
         t.fx.make_ghost(*t.ann);
         return t.call(&TradeManager::handle_accept, t.bob);
       },
       "requester_offline", refused("requester_offline")},
      {"a side dropped and stayed as a ghost",
       true,
       [](T& t) {
         t.fx.make_ghost(*t.bob);
         return tick_after(t, 0);
       },
       "player_offline",
       {}},
      {"a side died",
       true,
       [](T& t) {
         t.of(t.bob).hp = 0;
         return tick_after(t, 0);
       },
       "player_dead",
       {}},
      {"a side changed floor",
       true,
       [](T& t) {
         t.fx.floor("cave");
         t.bob->session->map_id = "cave";
         return tick_after(t, 0);
       },
       "different_map",
       {}},
      {"a side walked away",
       true,
       [](T& t) {
         // Three tiles from Ann, with the floor and the health unchanged, so only the distance can
         // end the trade.
         t.bob->session->position = tile_centre(3, 0);
         return tick_after(t, 0);
       },
       "too_far",
       {}},
      {"a side stepped onto the other's tile",
       true,
       [](T& t) {
         // Sharing a tile counts as too_far as well, as it does when asking for a trade.
         t.bob->session->position = tile_centre(0, 0);
         return tick_after(t, 0);
       },
       "too_far",
       {}},
      {"a side walked away before the last confirmation", true,
       [confirm_both](T& t) {
         t.bob->session->position = tile_centre(3, 0);
         return confirm_both(t);
       },
       "too_far", refused("too_far")},
      {"side a has no room for the mace", true,
       [confirm_both](T& t) {
         // Ann still has two entries, 70 jelly and the sword, so the mace would be a third. Her
         // own 30 jelly fit again because they rejoin their stack.
         t.of(t.ann).capacity = 2;
         return confirm_both(t);
       },
       "no_space_a", refused("no_space_a")},
      {"side a's purse would pass the integer range", true, confirm_both, "no_space_a",
       refused("no_space_a"),
       [](T& t) {
         // Taking the gold offer back to 0 first keeps the refund from overflowing in its turn.
         // With the purse 5 below the maximum, Bob's 10 gold would pass it.
         ASSERT_EQ(t.call(&TradeManager::handle_offer_gold, t.ann, {{"amount", 0}}), OK);
         t.of(t.ann).gold = std::numeric_limits<std::int64_t>::max() - 5;
       }},
      {"side b has no room for the jelly", true,
       [confirm_both](T& t) {
         // Bob's backpack is empty after his offer, yet nothing may enter it. The mace must still
         // come back to him, so the return of an offer does not depend on capacity.
         t.of(t.bob).capacity = 0;
         return confirm_both(t);
       },
       "no_space_b", refused("no_space_b")},
      {"side b's connection dropped",
       true,
       [](T& t) {
         // Called directly because no request is behind a dropped connection; the given reason
         // must reach the event and the log unchanged.
         TradeManager::cancel_trade_for_entity(t.fx.world, T::id(t.bob), "disconnect");
         return Dictionary{};
       },
       "disconnect",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T t;
    if (c.offers) {
      t.open();
      t.offer_both();
    } else {
      ASSERT_EQ(readers::read_bool(t.ask(t.ann, t.bob), "ok"), true);
    }
    // Runs before the expected values are taken, so that a purse it changes is part of them.
    if (c.arrange)
      c.arrange(t);
    // What each side owns, offer included, before the end.
    const Array ann_items{jelly(100), sword()};
    // Read after the offers, when the mace is out of the backpack; it is added again below only if
    // it was offered.
    Array bob_items = t.of(t.bob).items;
    if (c.offers)
      bob_items.push_back(mace());
    // Adds the held gold to the purse, for example 60 and 40. It has to be read now, because the
    // lookup gives null once the trade has ended.
    const std::int64_t ann_gold = t.of(t.ann).gold + t.trade()->gold_a;
    t.fx.clear_queues();
    ScopedLogCapture log;
    const Dictionary reply = c.end(t);
    // Endings without a request have no reply to compare, and an empty expectation skips the
    // check.
    if (!c.reply.empty()) {
      EXPECT_EQ(reply, c.reply);
    }
    EXPECT_TRUE(t.fx.world.active_trades.empty());
    EXPECT_EQ(t.of(t.ann).items, ann_items);
    EXPECT_EQ(t.of(t.ann).gold, ann_gold);
    EXPECT_EQ(t.of(t.bob).items, bob_items);
    // Bob owns 50 in every row, either untouched or as 40 in the purse and 10 in the offer.
    EXPECT_EQ(t.of(t.bob).gold, 50);
    const auto to_ann = t.fx.queued_to(t.ann->peer_id, P::TRADE_CANCELLED);
    ASSERT_EQ(to_ann.size(), 1u);
    // The event carries the backpack and purse as they are after the refund, so the client can
    // show them without asking again.
    EXPECT_EQ(to_ann[0].payload(),
              (Dictionary{{"reason", c.reason}, {"items", ann_items}, {"gold", ann_gold}}));
    EXPECT_EQ(t.fx.queued_to(t.bob->peer_id, P::TRADE_CANCELLED).size(), 1u)
        << "a ghost is still sent to; a dropped peer's messages are dropped later";
    EXPECT_TRUE(log.contains("[Trade] session=1 Ann<->Bob resultado=cancelled reason=" +
                             std::string(c.reason)));
  }
}

// The counterpart of the cancellation table: neither a sound open trade nor a young invitation may
// be ended by the tick.
TEST_F(TradeManagerTest, TheTickLeavesHealthyTradesAndPendingInvitationsAlone) {
  open();
  offer_both();
  // Adds a second session that is still a request, so both states go through the same ticks.
  ASSERT_EQ(readers::read_bool(ask(cid, fx.connect("Dan", tile_centre(2, 2))), "ok"), true);
  cid->session->position = Vector2{900, 900}; // a pending invitation is not tested
  const std::int64_t last = trade()->last_activity_ms;
  TradeManager::tick_active_trades(fx.world, last + 1000);
  // One millisecond short of the limit. The time is passed in, so both ticks run without any
  // waiting.
  TradeManager::tick_active_trades(fx.world, last + 59999);
  EXPECT_EQ(fx.world.active_trades.size(), 2u);
  fx.tick(); // the world tick calls it too
  EXPECT_EQ(fx.world.active_trades.size(), 2u);
}

// A skulled trader killed by a request, whose own respawn comes later in the same frame: the
// offer must be back in the backpack the respawn drops, not handed back after it by the tick.
TEST_F(TradeManagerTest, ADeathCancelsTheVictimsOpenTradeBeforeItsRespawnInTheSameFrame) {
  open();
  offer_both();
  fx.rng->set_when_empty(ScriptedRngSource::WhenEmpty::LOW); // every roll hits
  of(bob).combat_state = PlayerStateSystem::PK_RED;
  of(cid).pk_mode_enabled = true;
  of(cid).hit_chance = 100;
  // The lowest possible damage is already 1000, so a single hit kills Bob.
  of(cid).min_damage = of(cid).attack_damage = 1000;
  fx.clear_queues();

  // The kill goes through the real attack handler, because the cancellation under test belongs to
  // the death and not to a later tick.
  const Dictionary hit = CombatManager::handle_attack(
      fx.world, *cid, Dictionary{{"target_id", id(bob)}}, fx.scheduler);
  ASSERT_TRUE(readers::read_bool(hit, "died")) << to_debug_string(Variant(hit));
  EXPECT_FALSE(trade()) << "cancelled at the death, not at the next tick";
  // The mace has to be here before the respawn runs, since the respawn drops what the backpack
  // holds at that moment.
  EXPECT_EQ(of(bob).items, Array{mace()});
  EXPECT_EQ(of(bob).gold, 50);
  EXPECT_EQ(of(ann).items, (Array{jelly(100), sword()}));
  EXPECT_EQ(of(ann).gold, 100);

  const Dictionary respawned = RespawnManager::handle_respawn(fx.world, *bob, {}, &fx.scheduler);
  ASSERT_TRUE(readers::read_bool(respawned, "ok"));
  ASSERT_EQ(fx.floor()->ground_items.size(), 1u);
  const auto& bag = fx.floor()->ground_items.begin()->second;
  EXPECT_EQ(bag->items, Array{mace()}) << "the offered mace lies in the death bag";
  // The bag lies on the tile where Bob died.
  EXPECT_EQ(bag->position, tile_centre(1, 0));
  EXPECT_EQ(of(bob).items, Array{});
  EXPECT_EQ(of(bob).gold, 50) << "gold is never dropped";

  // Exactly one cancellation for each side, with the death as its reason.
  for (const auto& side : {ann, bob}) {
    const auto cancelled = fx.queued_to(side->peer_id, P::TRADE_CANCELLED);
    ASSERT_EQ(cancelled.size(), 1u) << side->session->display_name;
    EXPECT_EQ(cancelled[0].payload().get("reason"), Variant("player_dead"));
  }
  // If the trade had outlived the death, this tick would end it and return the mace a second time,
  // next to the one in the bag.
  fx.tick();
  EXPECT_EQ(of(bob).items, Array{}) << "nothing comes back after the respawn";
}

// A swap that could not be stored must not stay in memory either, or the live players and their
// records would disagree.
TEST_F(TradeManagerTest, AStoreThatDidNotWriteTheSwapCancelsItAndChangesNothing) {
  open();
  offer_both();
  ASSERT_EQ(call(&TradeManager::handle_confirm, ann), OK);
  // Created only after the offers and the first confirmation, so the block is met by the
  // completing request.
  BlockedStore blocked;
  ScopedLogCapture log;
  EXPECT_EQ(call(&TradeManager::handle_confirm, bob), refused("storage_error"));
  EXPECT_TRUE(fx.world.active_trades.empty());
  // Each side has its own goods again, not the other's, and the 30 jelly are back in one stack of
  // 100.
  EXPECT_EQ(of(ann).items, (Array{jelly(100), sword()}));
  EXPECT_EQ(of(ann).gold, 100);
  EXPECT_EQ(of(bob).items, (Array{mace()}));
  EXPECT_EQ(of(bob).gold, 50);
  EXPECT_EQ(fx.queued_to(bob->peer_id, P::TRADE_CANCELLED).back().payload().get("reason"),
            Variant("storage_error"));
}

// Held goods are in neither backpack, so a record written from the backpack alone would lose them.
// The two save functions are tried on one player each, and both must add the offer to the record.
TEST_F(TradeManagerTest, ACharacterSavedMidTradeIsStoredWithItsOfferAndLiveStateStaysPut) {
  open();
  offer_both();
  ASSERT_TRUE(PersistenceService::save_character(fx.world, *ann->session));
  ASSERT_TRUE(PersistenceService::save_character_record(fx.world, *bob->session));
  EXPECT_EQ(PersistenceService::load_player("Ann").value->items, (Array{jelly(100), sword()}));
  EXPECT_EQ(PersistenceService::load_player("Ann").value->gold, 100);
  EXPECT_EQ(PersistenceService::load_player("Bob").value->items, (Array{mace()}));
  EXPECT_EQ(PersistenceService::load_player("Bob").value->gold, 50);
  // The addition is made for the record only. If the live backpack were refilled while the session
  // still held the offer, the goods would exist twice.
  EXPECT_EQ(of(ann).items, (Array{jelly(70), sword()}));
  EXPECT_EQ(of(ann).gold, 60);
  EXPECT_EQ(trade()->items_a.size(), 1u);
}

TEST_F(TradeManagerTest, ASideGoneFromTheRegistryStillGetsItsEscrowOnce) {
  open();
  offer_both();
  // Bob's entity leaves the registry while its session stays on its floor.
  fx.make_ghost(*bob);
  // A lookup by entity id now finds nothing, so the refund has to reach Bob by way of his session.
  fx.world.entity_registry.unregister(id(bob));
  ScopedLogCapture log;
  ASSERT_EQ(call(&TradeManager::handle_cancel, ann), OK);
  // One mace and 50 gold, not two maces or 60 gold: the fallback must not pay out twice.
  EXPECT_EQ(of(bob).items, (Array{mace()}));
  EXPECT_EQ(of(bob).gold, 50);
  // The unusual path leaves a log line that names the entity.
  EXPECT_TRUE(log.contains("entity " + std::to_string(id(bob))));
  EXPECT_EQ(of(ann).gold, 100);
}

TEST_F(TradeManagerTest, ASideThatLeftTheWorldMidTradeKeepsItsEscrowInItsStoredRecord) {
  open();
  offer_both();
  // A departure that did not cancel first: the save on leaving holds what Bob owned.
  PresenceManager::remove_from_world(fx.world, *bob, nullptr);
  // With the connection gone as well, no live Bob is left to receive anything, and only his record
  // counts.
  fx.world.connections.erase(bob->peer_id);
  ScopedLogCapture log;
  ASSERT_EQ(call(&TradeManager::handle_cancel, ann), OK);
  // Loaded after the cancellation, so that a second payment into the record would show up here.
  std::shared_ptr<PlayerEntity> stored = PersistenceService::load_player("Bob").value;
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->items, (Array{mace()})) << "once, not twice";
  EXPECT_EQ(stored->gold, 50);
  EXPECT_TRUE(log.contains("entity " + std::to_string(id(bob))));
  // Ann's refund must not depend on whether the other side can still be found.
  EXPECT_EQ(of(ann).items, (Array{jelly(100), sword()}));
}

} // namespace
} // namespace kasdor
