/*
 * Drives TradeSystem through a whole trade on a plain TradeSession value: invitation, offers,
 * confirmation, taking back, cancel, transfer and time-out. An accepted offer leaves the player's
 * backpack or purse at once and sits in the session, so the tests compare both places after a
 * call. A refused call has to leave both as they were. Times are passed in as arguments, so the
 * tests set them freely around T0.
 */
#include "shared/systems/trade_system.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/readers.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {
namespace {

using State = TradeSession::State;
// The largest signed 64-bit value, so adding any positive amount to it no longer fits.
constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t T0 = 5000;

// An entry without a "slot" key. That is what lets add_item split it; entries with a slot move
// whole.
Variant stack(const char* name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}
Variant piece(const char* name, const char* slot = "weapon", std::int64_t quantity = 1) {
  return Dictionary{{"name", name}, {"slot", slot}, {"quantity", quantity}};
}
// The form an entry takes while it is on offer: the same entry plus its uid. Uids start at 1 and
// count up across both sides of one session.
Variant offered(Variant entry, std::int64_t uid) {
  entry.as_dictionary().set(TradeSystem::UID_KEY, uid);
  return entry;
}

// A session that takes offers. Without the accept, add_item answers "not_trading".
TradeSession open_trade() {
  TradeSession t = TradeSystem::create_session(7, 10, "Ann", 20, "Bob", T0);
  TradeSystem::accept(t, T0);
  return t;
}

// An accepted call is expected to read as an empty string here, so comparing with "" is the check
// for success.
std::string reason_of(const Dictionary& result) { return readers::read_string(result, "reason"); }

struct AddCase {
  const char* what;
  bool accepted;
  const char* side;
  Array backpack;
  std::int64_t index;
  // For a stack, 0 or less means all of it. For an entry with a slot the number is not used: 7
  // still moves the one sword, and 100 still moves all 500 arrows.
  std::int64_t quantity;
  const char* reason;
  // Written out for refusals too, where it equals the backpack before the call, so a half-done
  // move would show.
  Array backpack_after;
  Array offer_after;
};

TEST(TradeSystem, PuttingItemsOnOffer) {
  const AddCase cases[] = {
      {"a stack offered with 0 goes whole",
       true,
       "a",
       {stack("Slime Jelly", 50)},
       0,
       0,
       "",
       {},
       {offered(stack("Slime Jelly", 50), 1)}},
      {"a negative quantity also means all",
       true,
       "a",
       {stack("Slime Jelly", 50)},
       0,
       -3,
       "",
       {},
       {offered(stack("Slime Jelly", 50), 1)}},
      {"part of a stack stays at its index",
       true,
       "a",
       {stack("Slime Jelly", 100), piece("Mace")},
       0,
       30,
       "",
       {stack("Slime Jelly", 70), piece("Mace")},
       {offered(stack("Slime Jelly", 30), 1)}},
      {"more than the stack holds",
       true,
       "a",
       {stack("Slime Jelly", 10)},
       0,
       999,
       "invalid_quantity",
       {stack("Slime Jelly", 10)},
       {}},
      {"a piece moves whole whatever the quantity",
       true,
       "a",
       {piece("Mace"), piece("Spike Sword")},
       1,
       7,
       "",
       {piece("Mace")},
       {offered(piece("Spike Sword"), 1)}},
      {"ammunition moves whole",
       true,
       "a",
       {piece("Arrow", "ammo", 500)},
       0,
       100,
       "",
       {},
       {offered(piece("Arrow", "ammo", 500), 1)}},
      {"an index past the backpack",
       true,
       "a",
       {piece("Mace")},
       5,
       0,
       "item_not_found",
       {piece("Mace")},
       {}},
      {"a negative index",
       true,
       "a",
       {piece("Mace")},
       -1,
       0,
       "item_not_found",
       {piece("Mace")},
       {}},
      {"before the invitation is accepted",
       false,
       "a",
       {piece("Mace")},
       0,
       0,
       "not_trading",
       {piece("Mace")},
       {}},
      {"a side that takes no part",
       true,
       "",
       {piece("Mace")},
       0,
       0,
       "not_a_participant",
       {piece("Mace")},
       {}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built by hand instead of with open_trade(), since one row needs a session that is still only
    // requested.
    TradeSession t = TradeSystem::create_session(7, 10, "Ann", 20, "Bob", T0);
    if (c.accepted)
      TradeSystem::accept(t, T0);
    // Both flags start set, so that clearing them on success and keeping them on refusal can both
    // be seen.
    t.confirmed_a = t.confirmed_b = true;
    // The rows are const and add_item changes the backpack it is given, so it works on a copy.
    Array backpack = c.backpack;
    // One millisecond after creation, so that a moved activity time differs from an untouched one.
    const Dictionary r = TradeSystem::add_item(t, c.side, backpack, c.index, c.quantity, T0 + 1);
    EXPECT_EQ(reason_of(r), c.reason);
    EXPECT_EQ(backpack, c.backpack_after);
    EXPECT_EQ(t.items_a, c.offer_after);
    const bool ok = std::string(c.reason).empty();
    EXPECT_EQ(t.confirmed_a, !ok) << "a change clears both confirmations, a refusal neither";
    EXPECT_EQ(t.last_activity_ms, ok ? T0 + 1 : T0);
    if (ok) {
      EXPECT_EQ(r.get("trade_uid"), Variant(1));
    }
  }
}

struct GoldCase {
  const char* what;
  std::int64_t purse;
  std::int64_t first; // -1: no earlier offer
  std::int64_t amount;
  const char* reason;
  // Purse and escrow together equal the starting purse in each row: gold moves between them and is
  // neither made nor lost.
  std::int64_t purse_after;
  std::int64_t escrow_after;
};

TEST(TradeSystem, OfferingGoldSetsTheEscrow) {
  const GoldCase cases[] = {
      {"30 out of 100", 100, -1, 30, "", 70, 30},
      {"more than the purse", 50, -1, 51, "invalid_quantity", 50, 0},
      {"a new amount replaces the old", 100, 80, 30, "", 70, 30},
      {"0 withdraws the offer", 100, 100, 0, "", 100, 0},
      {"a negative amount", 100, -1, -1, "invalid_quantity", 100, 0},
  };
  for (const GoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    TradeSession t = open_trade();
    PlayerEntity p;
    p.gold = c.purse;
    if (c.first >= 0) {
      // With 80 of 100 on offer the purse holds 20. The new amount of 30 is measured against 20 +
      // 80 and leaves 70 and 30, not 20 - 30.
      ASSERT_EQ(reason_of(TradeSystem::offer_gold(t, "a", p, c.first, T0)), "");
    }
    EXPECT_EQ(reason_of(TradeSystem::offer_gold(t, "a", p, c.amount, T0)), c.reason);
    EXPECT_EQ(p.gold, c.purse_after);
    EXPECT_EQ(t.gold_a, c.escrow_after);
  }
}

TEST(TradeSystem, AnOverflowingPurseAndEscrowIsRefused) {
  TradeSession t = open_trade();
  PlayerEntity p;
  p.gold = 10;
  ASSERT_EQ(reason_of(TradeSystem::offer_gold(t, "a", p, 10, T0)), "");
  p.gold = MOST; // gold came in meanwhile
  // Replacing 10 by 5 would leave MOST + 10 - 5 in the purse, which does not fit. The whole call
  // is refused and the old offer of 10 stands.
  EXPECT_EQ(reason_of(TradeSystem::offer_gold(t, "a", p, 5, T0)), "invalid_quantity");
  EXPECT_EQ(p.gold, MOST);
  EXPECT_EQ(t.gold_a, 10);
}

TEST(TradeSystem, TakingBackOnlyFindsTheOwnOfferAndReturnsByTheReturnRule) {
  TradeSession t = open_trade();
  Array ann{stack("Slime Jelly", 100), piece("Arrow", "ammo", 500)};
  Array bob{piece("Mace")};
  ASSERT_EQ(TradeSystem::add_item(t, "a", ann, 0, 30, T0).get("trade_uid"), Variant(1));
  ASSERT_EQ(TradeSystem::add_item(t, "b", bob, 0, 0, T0).get("trade_uid"), Variant(2));
  // Index 1 still means the arrows, because the split stack kept its place at index 0 with 70
  // left.
  ASSERT_EQ(TradeSystem::add_item(t, "a", ann, 1, 0, T0).get("trade_uid"), Variant(3));

  EXPECT_EQ(reason_of(TradeSystem::remove_item(t, "a", ann, 2, T0)), "item_not_found")
      << "the other side's uid";
  EXPECT_EQ(t.items_b, (Array{offered(piece("Mace"), 2)}));
  // The 30 taken back join the 70 that stayed, giving one entry of 100.
  EXPECT_EQ(reason_of(TradeSystem::remove_item(t, "a", ann, 1, T0)), "");
  EXPECT_EQ(ann, (Array{stack("Slime Jelly", 100)})) << "a stack joins the stack of its name";
  // With the backpack empty, the arrows can only come back as a new entry.
  ann.clear();
  EXPECT_EQ(reason_of(TradeSystem::remove_item(t, "a", ann, 3, T0)), "");
  EXPECT_EQ(ann, (Array{piece("Arrow", "ammo", 500)})) << "appended, without its uid";
  // A uid works once; a second removal must not hand out the arrows again.
  EXPECT_EQ(reason_of(TradeSystem::remove_item(t, "a", ann, 3, T0)), "item_not_found");
}

TEST(TradeSystem, AnyChangeAfterAConfirmationClearsBoth) {
  TradeSession t = open_trade();
  Array bob{piece("Mace")};
  TradeSystem::confirm(t, "a", T0 + 5);
  EXPECT_TRUE(t.confirmed_a);
  EXPECT_EQ(t.last_activity_ms, T0 + 5);
  // The other side's change also clears a's confirmation, so nobody stays bound to an offer they
  // have not seen.
  ASSERT_EQ(reason_of(TradeSystem::add_item(t, "b", bob, 0, 0, T0 + 6)), "");
  TradeSystem::confirm(t, "b", T0 + 7);
  EXPECT_FALSE(TradeSystem::both_confirmed(t)) << "a has to confirm the new offer";
  TradeSystem::confirm(t, "a", T0 + 8);
  EXPECT_TRUE(TradeSystem::both_confirmed(t));
}

TEST(TradeSystem, CancelGivesEachSideItsOwnBack) {
  TradeSession t = open_trade();
  PlayerEntity ann, bob;
  ann.gold = 100;
  bob.gold = 50;
  ann.items = Array{stack("Slime Jelly", 100), piece("Arrow", "ammo", 500)};
  bob.items = Array{piece("Mace")};
  ASSERT_EQ(reason_of(TradeSystem::add_item(t, "a", ann.items, 0, 30, T0)), "");
  ASSERT_EQ(reason_of(TradeSystem::add_item(t, "a", ann.items, 1, 0, T0)), "");
  ASSERT_EQ(reason_of(TradeSystem::add_item(t, "b", bob.items, 0, 0, T0)), "");
  ASSERT_EQ(reason_of(TradeSystem::offer_gold(t, "a", ann, 100, T0)), "");
  ASSERT_EQ(reason_of(TradeSystem::offer_gold(t, "b", bob, 50, T0)), "");
  // Filled up meanwhile: a return never refuses.
  ann.items.push_back(piece("Bow"));

  // The players go in as side a, then side b. The 30 jellies rejoin the 70, and the arrows land
  // behind the bow that came in meanwhile.
  TradeSystem::cancel(t, ann, bob);
  EXPECT_EQ(ann.gold, 100);
  EXPECT_EQ(bob.gold, 50);
  EXPECT_EQ(ann.items,
            (Array{stack("Slime Jelly", 100), piece("Bow"), piece("Arrow", "ammo", 500)}));
  EXPECT_EQ(bob.items, (Array{piece("Mace")}));
  EXPECT_EQ(t.state, State::CANCELLED);
  // Emptied along with the gold, so the ended session holds nothing that could be given back
  // twice.
  EXPECT_TRUE(t.items_a.empty() && t.items_b.empty());
  EXPECT_EQ(t.gold_a + t.gold_b, 0);
}

TEST(TradeSystem, GiveBackLaysTheOwnOfferOntoACopyAndLeavesTheTradeAlone) {
  TradeSession t = open_trade();
  PlayerEntity ann;
  ann.gold = 40;
  ann.items = Array{stack("Slime Jelly", 100)};
  ASSERT_EQ(reason_of(TradeSystem::add_item(t, "a", ann.items, 0, 30, T0)), "");
  ASSERT_EQ(reason_of(TradeSystem::offer_gold(t, "a", ann, 40, T0)), "");
  // Taken after the offers, so it starts with 70 jellies and no gold.
  PlayerEntity owned = ann;
  TradeSystem::give_back(t, "a", owned);
  EXPECT_EQ(owned.items, (Array{stack("Slime Jelly", 100)}));
  EXPECT_EQ(owned.gold, 40);
  EXPECT_EQ(ann.items, (Array{stack("Slime Jelly", 70)}));
  // The offer is still in the session after give_back, so using the result as the live player
  // while the trade goes on would count these goods twice.
  EXPECT_EQ(t.gold_a, 40);
  EXPECT_EQ(t.items_a.size(), 1u);
}

TEST(TradeSystem, TransferUsesTheBackpackRuleAndDropsUids) {
  Array sword_only{piece("Spike Sword")};
  // The last argument is the number of backpack slots, and the sword already fills the only one.
  EXPECT_FALSE(TradeSystem::try_transfer_into({offered(stack("Slime Jelly", 5), 1)}, sword_only, 1))
      << "no stack of that name and no free slot";
  Array with_arrows{piece("Arrow", "ammo", 10)};
  // Two slots are enough for both entries: the arrows join the 10 already there and take no new
  // slot, which leaves the second one for the jellies.
  EXPECT_TRUE(TradeSystem::try_transfer_into(
      {offered(piece("Arrow", "ammo", 500), 1), offered(stack("Slime Jelly", 5), 2)}, with_arrows,
      2));
  EXPECT_EQ(with_arrows, (Array{piece("Arrow", "ammo", 510), stack("Slime Jelly", 5)}))
      << "at the swap ammunition joins its stack";
}

TEST(TradeSystem, TimeOutAndSides) {
  TradeSession t = TradeSystem::create_session(7, 10, "Ann", 20, "Bob", T0);
  EXPECT_EQ(t.state, State::REQUESTED);
  EXPECT_EQ(TradeSystem::side_for(t, 10), "a");
  EXPECT_EQ(TradeSystem::side_for(t, 20), "b");
  // An outsider gets the empty side, which add_item refuses as "not_a_participant".
  EXPECT_EQ(TradeSystem::side_for(t, 30), "");
  // The limit itself counts as timed out: 59999 ms of quiet is still in time, 60000 is not.
  EXPECT_FALSE(TradeSystem::is_timed_out(t, T0 + 59999, 60000));
  EXPECT_TRUE(TradeSystem::is_timed_out(t, T0 + 60000, 60000));
}

} // namespace
} // namespace kasdor
