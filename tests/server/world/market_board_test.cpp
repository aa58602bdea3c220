/*
 * Checks MarketBoard, which answers lookups and hands out the encoded list of active offers from
 * the last record given to replace(). Edits are made on a record outside the board and reach it
 * through replace(), while unload() empties it. The encoded list is shared by address between
 * calls, and a copy of it stays valid after the board moves on.
 */
#include "server/world/market_board.hpp"

#include <gtest/gtest.h>

#include "platform/message_pack_codec.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {
namespace {

using M = MarketSystem;

// Ann's sell offer gets id 1 and Bob's buy offer id 2, the ids looked up further down.
MarketRecord two_offers() {
  MarketRecord r = M::default_state();
  M::create_offer(r, "Ann", "sell", "Dagger", 2, 50, 100.0);
  M::create_offer(r, "Bob", "buy", "Arrow", 30, 2, 200.0);
  return r;
}

std::string active_list_bytes(const MarketRecord& r) {
  Array list;
  for (const MarketOffer& o : M::active_offers(r))
    list.push_back(o.to_dict());
  return MessagePackCodec::encode(list);
}

TEST(MarketBoard, TheOfferListIsEncodedOncePerReplacement) {
  MarketBoard board;
  EXPECT_FALSE(board.loaded());
  MarketRecord record = two_offers();
  record.offers[0].status = "completed"; // listed offers that ended are left out
  board.replace(record);
  EXPECT_TRUE(board.loaded());

  const Variant& first = board.listed_offers();
  ASSERT_TRUE(first.is_encoded());
  EXPECT_EQ(first.as_encoded().bytes(), active_list_bytes(record));
  const std::string* shared = &first.as_encoded().bytes();
  EXPECT_EQ(&board.listed_offers().as_encoded().bytes(), shared) << "reused until a change";

  // A copy held by a queued message outlives the next change unchanged.
  const Variant queued = board.listed_offers();
  const std::string before = active_list_bytes(record);
  M::create_offer(record, "Cid", "sell", "Arrow", 1, 1, 300.0);
  board.replace(record);
  EXPECT_EQ(board.listed_offers().as_encoded().bytes(), active_list_bytes(record));
  EXPECT_NE(board.listed_offers().as_encoded().bytes(), before);
  EXPECT_EQ(queued.as_encoded().bytes(), before);
}

TEST(MarketBoard, LookupsFollowEveryReplacementAndAnUnloadForgetsTheBoard) {
  MarketBoard board;
  board.replace(two_offers());
  ASSERT_NE(board.find_offer(2), nullptr);
  EXPECT_EQ(board.find_offer(2)->owner_name, "Bob");
  // The name was stored as Ann: owner lookups ignore case, as with CID below.
  EXPECT_EQ(board.active_offer_count("ann"), 1);
  EXPECT_FALSE(board.any_lapsed(100.0));

  // Changed in place and of the same length: only the replacement tells.
  MarketRecord changed = board.record();
  changed.offers[0].owner_name = "Cid";
  changed.offers[1].expires_at = 150.0;
  board.replace(changed);
  EXPECT_EQ(board.active_offer_count("ann"), 0);
  ASSERT_EQ(board.offers_by_owner("CID").size(), 1u);
  EXPECT_EQ(board.offers_by_owner("CID")[0]->offer_id, 1);
  // The end is inclusive: an offer with expires_at 150 has lapsed at 150.
  EXPECT_TRUE(board.any_lapsed(150.0));

  board.unload();
  EXPECT_FALSE(board.loaded());
  EXPECT_EQ(board.find_offer(1), nullptr);
  // An unloaded board still gives an encoded value, that of an empty list.
  EXPECT_EQ(board.listed_offers().as_encoded().bytes(), MessagePackCodec::encode(Array{}));
}

} // namespace
} // namespace kasdor
