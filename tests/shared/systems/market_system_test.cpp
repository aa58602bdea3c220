/*
 * Checks the market's rules from listing to history: fees, the catalogue, item removal, validation
 * of new offers, expiry, trades and escrow. Each test fills its own MarketRecord through
 * create_offer and passes it to the static functions that change it. Times are plain seconds given
 * by the caller, so expiry can be tested to the exact second. Completed and lapsed offers leave
 * the list, while trades are kept in a history of limited length.
 */
#include "shared/systems/market_system.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/readers.hpp"

namespace kasdor {
namespace {

using M = MarketSystem;

Dictionary entry(const char* name, std::int64_t quantity) {
  return Dictionary{{"name", name}, {"quantity", quantity}};
}

// The fee is cut to a whole number and then held between 1 and 1000000: 5 percent of 39 is 1.95,
// which becomes 1. For the last case, multiplying the total by 5 before dividing would overflow,
// so the order of the arithmetic matters.
TEST(MarketSystemFee, FivePercentClampedToItsRange) {
  struct Case {
    const char* what;
    std::int64_t total;
    std::int64_t fee;
  };
  const Case cases[] = {
      {"1000 pays 50", 1000, 50},
      {"10 pays the minimum", 10, 1},
      {"39 still pays the minimum", 39, 1},
      {"1 gold pays its whole total", 1, 1},
      {"1e8 pays the maximum", 100000000, 1000000},
      {"20 000 000 reaches the maximum", 20000000, 1000000},
      {"the largest possible total", M::MAX_QUANTITY_PER_OFFER * M::MAX_UNIT_PRICE, 1000000},
      {"a total near the 64-bit limit does not wrap", INT64_MAX, 1000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(M::calculate_fee(c.total), c.fee) << c.what;
}

// The exact count and the fixed positions make this test fail when a name is added to the
// catalogue or removed, so it has to be updated along with it. Lookup is case-sensitive, unlike
// the owner names further down.
TEST(MarketSystemCatalog, HoldsTheEquipmentAndTheExtraNamesSorted) {
  const std::vector<std::string>& names = M::marketable_catalog();
  ASSERT_EQ(names.size(), 29u);
  EXPECT_EQ(names.front(), "Adventures Backpack");
  EXPECT_EQ(names[1], "Arrow");
  EXPECT_EQ(names[3], "Black BackPack");
  EXPECT_EQ(names.back(), "Wooden Shield");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_TRUE(M::is_marketable("Spike Sword"));
  EXPECT_TRUE(M::is_marketable("Small Health Potion"));
  EXPECT_FALSE(M::is_marketable("Dragon Scale"));
  EXPECT_FALSE(M::is_marketable("spike sword"));
}

TEST(MarketSystemItems, TemplateCountAndAllOrNothingRemoval) {
  Dictionary dagger = M::item_template("Dagger");
  EXPECT_EQ(readers::read_int(dagger, "attack"), 7);
  EXPECT_EQ(readers::read_int(dagger, "quantity"), 1);
  EXPECT_EQ(M::item_template("Slime Jelly"),
            (Dictionary{{"name", "Slime Jelly"}, {"quantity", 1}}));

  // An entry without a quantity counts as one unit, which is why the two daggers make 2.
  Array items{Dictionary{{"name", "Dagger"}}, entry("Dagger", 1), entry("Slime Jelly", 5)};
  EXPECT_EQ(M::count_items_by_name(items, "Dagger"), 2);
  EXPECT_EQ(M::count_items_by_name(items, "Slime Jelly"), 5);

  // Asking for 3 of 2 daggers must fail before anything is taken, or the caller would lose items
  // in a refused trade. A request for 0 is refused too.
  const Array before = items;
  EXPECT_FALSE(M::remove_quantity(items, "Dagger", 3));
  EXPECT_FALSE(M::remove_quantity(items, "Dagger", 0));
  EXPECT_EQ(items, before);
  EXPECT_TRUE(M::remove_quantity(items, "Dagger", 2));
  EXPECT_EQ(items, (Array{entry("Slime Jelly", 5)}));

  // Taken from the last entry first; a partly used entry keeps its place and keys.
  Array jelly{Dictionary{{"name", "Slime Jelly"}, {"quantity", 4}, {"_depot_uid", 1}},
              entry("Dagger", 1), entry("Slime Jelly", 2)};
  // The last entry gives its 2 and disappears, then the first gives 1 of its 4 and stays with 3.
  EXPECT_TRUE(M::remove_quantity(jelly, "Slime Jelly", 3));
  EXPECT_EQ(jelly, (Array{Dictionary{{"name", "Slime Jelly"}, {"quantity", 3}, {"_depot_uid", 1}},
                          entry("Dagger", 1)}));

  // The two quantities together exceed 64 bits, so the count stops at the largest value instead of
  // turning negative.
  Array huge{entry("Arrow", INT64_MAX), entry("Arrow", INT64_MAX)};
  EXPECT_EQ(M::count_items_by_name(huge, "Arrow"), INT64_MAX);
}

TEST(MarketSystemValidation, CodesInCheckOrder) {
  MarketRecord market = M::default_state();
  struct Case {
    const char* what;
    const char* type;
    const char* item;
    std::int64_t quantity;
    std::int64_t price;
    const char* code;
  };
  // The early rows break several rules at once, so the code returned shows which check runs first.
  // Their order is type, name, catalogue, quantity, price. Just buy offers need a catalogue name:
  // "Dragon Scale" can be sold but not bought. An empty code means the offer is accepted.
  const Case cases[] = {
      {"unknown type before an empty name", "swap", "", 0, 0, "invalid_offer_type"},
      {"empty name before a bad quantity", "sell", "", 0, 0, "invalid_item"},
      {"buy of an unknown name", "buy", "Dragon Scale", 0, 0, "item_not_marketable"},
      {"quantity 0", "sell", "Slime Jelly", 0, 10, "invalid_quantity"},
      {"quantity 10 001", "sell", "Slime Jelly", 10001, 10, "invalid_quantity"},
      {"price 0", "sell", "Slime Jelly", 1, 0, "invalid_price"},
      {"price above 1e8", "buy", "Arrow", 1, 100000001, "invalid_price"},
      {"1 Slime Jelly at 10", "sell", "Slime Jelly", 1, 10, ""},
      {"sell of a name outside the catalogue", "sell", "Dragon Scale", 1, 10, ""},
      {"largest quantity and price", "buy", "Arrow", 10000, 100000000, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(M::validate_new_offer(market, "Ana", c.type, c.item, c.quantity, c.price), c.code)
        << c.what;
  }
}

TEST(MarketSystemValidation, HundredActiveOffersOfOneOwnerInAnyCase) {
  MarketRecord market = M::default_state();
  // The 99 offers mix two spellings of the owner and both offer types, 33 of them buys, so the
  // limit is reached only if all are counted together.
  for (int i = 0; i < 99; ++i)
    M::create_offer(market, i % 2 ? "Ana" : "ANA", i % 3 ? "sell" : "buy", "Arrow", 1, 1, 0.0);
  // With 99 listed, the hundredth is still allowed; once it exists, the next is refused. Bob is
  // unaffected because the limit applies per owner.
  EXPECT_EQ(M::validate_new_offer(market, "ana", "sell", "Arrow", 1, 1), "");
  M::create_offer(market, "Ana", "sell", "Arrow", 1, 1, 0.0);
  EXPECT_EQ(M::validate_new_offer(market, "ana", "buy", "Arrow", 1, 1), "too_many_offers");
  EXPECT_EQ(M::validate_new_offer(market, "Bob", "sell", "Arrow", 1, 1), "");
}

TEST(MarketSystemOffers, CreateFindRemoveAndOwnerLists) {
  MarketRecord market = M::default_state();
  const MarketOffer a = M::create_offer(market, "Ana", "sell", "Dagger", 2, 50, 100.5);
  M::create_offer(market, "Bob", "buy", "Arrow", 300, 2, 101.0);
  EXPECT_EQ(a.offer_id, 1);
  EXPECT_EQ(a.remaining, 2);
  // An offer lasts 604800 seconds, which is seven days, from the moment it is created.
  EXPECT_DOUBLE_EQ(a.expires_at, 100.5 + 604800);
  EXPECT_EQ(a.status, "active");
  EXPECT_EQ(market.next_offer_id, 3);
  ASSERT_NE(M::find_offer(market, 1), nullptr);
  EXPECT_EQ(*M::find_offer(market, 1), a);
  EXPECT_EQ(M::find_offer(market, 9), nullptr);
  EXPECT_EQ(M::offers_by_owner(market, "aNA").size(), 1u);
  // Removing the same id twice must be harmless, and the second call must not take Bob's offer
  // instead.
  M::remove_offer(market, 1);
  M::remove_offer(market, 1);
  EXPECT_EQ(M::active_offers(market).size(), 1u);
  EXPECT_TRUE(M::offers_by_owner(market, "Ana").empty());
  // Ids are never reused.
  EXPECT_EQ(M::create_offer(market, "Ana", "sell", "Arrow", 1, 1, 0).offer_id, 3);
}

TEST(MarketSystemSweep, LapsesAtOrAfterExpiryNewestFirst) {
  MarketRecord market = M::default_state();
  M::create_offer(market, "Ana", "sell", "Arrow", 1, 1, 0.0);
  M::create_offer(market, "Bob", "sell", "Arrow", 1, 1, 1000000.0);
  M::create_offer(market, "Cid", "sell", "Arrow", 1, 1, 10.0);
  // Created exactly one lifetime before the sweep, this offer expires at 1000100, the very second
  // used as now.
  M::create_offer(market, "Dan", "sell", "Arrow", 1, 1, 1000100.0 - 604800.0);

  // The ends are 604800 for Ana, 1604800 for Bob, 604810 for Cid and 1000100 for Dan, so only
  // Bob's is still ahead. The lapsed offers are returned as well as removed, and a second sweep
  // therefore finds none.
  std::vector<MarketOffer> lapsed = M::sweep_expired(market, 1000100.0);
  ASSERT_EQ(lapsed.size(), 3u);
  // Expiry equal to now lapses; the most recently listed comes first.
  EXPECT_EQ(lapsed[0].owner_name, "Dan");
  EXPECT_EQ(lapsed[1].owner_name, "Cid");
  EXPECT_EQ(lapsed[2].owner_name, "Ana");
  EXPECT_EQ(lapsed[0].status, "expired");
  std::vector<MarketOffer> left = M::active_offers(market);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].owner_name, "Bob");
  EXPECT_TRUE(M::sweep_expired(market, 1000100.0).empty());
}

// The first trade takes 2 of 5 at 100 each: the total is 200, the fee 10, and the seller gets 190.
// The offer stays active with 3 left.
TEST(MarketSystemTrade, PartialThenCompletingTradeWritesHistory) {
  MarketRecord market = M::default_state();
  M::create_offer(market, "Sam", "sell", "Slime Jelly", 5, 100, 0.0);
  MarketTradeResult first = M::execute_trade(market, 1, 2, "Bea", "Sam", 10.0);
  EXPECT_EQ(first.total, 200);
  EXPECT_EQ(first.fee, 10);
  EXPECT_EQ(first.seller_net, 190);
  ASSERT_NE(M::find_offer(market, 1), nullptr);
  EXPECT_EQ(M::find_offer(market, 1)->remaining, 3);
  EXPECT_EQ(M::find_offer(market, 1)->status, "active");

  // Buying the remaining 3 takes the offer off the list. History is newest first, so this trade is
  // read back before the one of 2 units.
  M::execute_trade(market, 1, 3, "Bea", "Sam", 20.0);
  EXPECT_EQ(M::find_offer(market, 1), nullptr);
  Array history = M::history_for(market, "bea");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(readers::read_int(history[0].as_dictionary(), "quantity"), 3);
  EXPECT_EQ(readers::read_int(history[1].as_dictionary(), "quantity"), 2);
  EXPECT_TRUE(M::history_for(market, "Zed").empty());
  // Buyer and seller both find the trade, in any letter case, and the last argument limits how
  // many rows come back.
  EXPECT_EQ(M::history_for(market, "SAM", 1).size(), 1u);

  // At a total of 1 the minimum fee takes everything, so the seller's share is 0 and never below
  // it.
  MarketRecord cheap = M::default_state();
  M::create_offer(cheap, "Sam", "sell", "Arrow", 1, 1, 0.0);
  MarketTradeResult one = M::execute_trade(cheap, 1, 1, "Bea", "Sam", 0.0);
  EXPECT_EQ(one.total, 1);
  EXPECT_EQ(one.fee, 1);
  EXPECT_EQ(one.seller_net, 0);
}

// The offer starts with 10000 units, so it outlasts 501 trades of one unit and keeps its id. The
// trades are stamped 0 to 500; the history holds 500, so the one stamped 0 is gone and 1 is now
// the oldest.
TEST(MarketSystemTrade, The501stTradePushesTheOldestOut) {
  MarketRecord market = M::default_state();
  M::create_offer(market, "Sam", "sell", "Arrow", 10000, 1, 0.0);
  for (int i = 0; i < 501; ++i)
    M::execute_trade(market, 1, 1, "Bea", "Sam", static_cast<double>(i));
  const Array& history = market.history;
  ASSERT_EQ(history.size(), 500u);
  EXPECT_DOUBLE_EQ(readers::read_real(history.front().as_dictionary(), "timestamp"), 500.0);
  EXPECT_DOUBLE_EQ(readers::read_real(history.back().as_dictionary(), "timestamp"), 1.0);
}

// A sell offer holds back its units and a buy offer the gold to pay for them, here 7 times 3, or
// 21. The other kind must read 0, or a refund based on both would pay out twice.
TEST(MarketSystemEscrow, UnitsOfASellOfferGoldOfABuyOffer) {
  MarketRecord market = M::default_state();
  MarketOffer sell = M::create_offer(market, "Ana", "sell", "Arrow", 7, 3, 0.0);
  MarketOffer buy = M::create_offer(market, "Ana", "buy", "Arrow", 7, 3, 0.0);
  EXPECT_EQ(M::escrow_units(sell), 7);
  EXPECT_EQ(M::escrow_gold(sell), 0);
  EXPECT_EQ(M::escrow_units(buy), 0);
  EXPECT_EQ(M::escrow_gold(buy), 21);
}

} // namespace
} // namespace kasdor
