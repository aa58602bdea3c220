#include "server/world/market_board.hpp"

#include <gtest/gtest.h>

#include "shared/systems/market_system.hpp"

namespace kasdor {
namespace {

using M = MarketSystem;

MarketRecord two_offers() {
  MarketRecord r = M::default_state();
  M::create_offer(r, "Ann", "sell", "Dagger", 2, 50, 100.0);
  M::create_offer(r, "Bob", "buy", "Arrow", 30, 2, 200.0);
  return r;
}

TEST(MarketBoard, LookupsFollowEveryReplacementAndAnUnloadForgetsTheBoard) {
  MarketBoard board;
  board.replace(two_offers());
  ASSERT_NE(board.find_offer(2), nullptr);
  EXPECT_EQ(board.find_offer(2)->owner_name, "Bob");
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
  EXPECT_TRUE(board.any_lapsed(150.0));

  board.unload();
  EXPECT_FALSE(board.loaded());
  EXPECT_EQ(board.find_offer(1), nullptr);
}

} // namespace
} // namespace kasdor
