#include "shared/systems/market_index.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/message_pack_codec.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {
namespace {

using M = MarketSystem;

Dictionary offer(Variant id, Variant owner, Variant status, Variant expires_at) {
  return Dictionary{{"offer_id", std::move(id)},
                    {"owner_name", std::move(owner)},
                    {"status", std::move(status)},
                    {"expires_at", std::move(expires_at)}};
}

// Compared as bytes: a NaN expiry is never equal to itself as a value.
std::string bytes(const std::vector<MarketOffer>& offers) {
  Array out;
  for (const MarketOffer& o : offers)
    out.push_back(o.to_dict());
  return MessagePackCodec::encode(out);
}
std::string bytes(const std::vector<const MarketOffer*>& offers) {
  Array out;
  for (const MarketOffer* o : offers)
    out.push_back(o->to_dict());
  return MessagePackCodec::encode(out);
}

// A board with what a stored record may hold: entries that are no offers, ids missing or
// repeated, names in other letter cases or not text, ended offers, expiries as integers.
MarketRecord odd_board() {
  return MarketRecord::from_dict(Dictionary{
      {"offers",
       Array{offer(1, "Ann", "active", 500.0), Variant(7), offer(2, "ANN", "active", 300),
             offer(2, "Bob", "active", 100.0), offer(3, "ann", "cancelled", 50.0),
             Dictionary{{"owner_name", "Bob"}, {"status", "active"}, {"expires_at", 900.0}},
             offer(4, 12, "active", 800.0), offer(5, "Ann ", "active", std::nan(""))}},
      {"history", Array{}},
      {"next_offer_id", 6}});
}

TEST(MarketIndex, AnswersAsTheBoardWalkWould) {
  const MarketRecord board = odd_board();
  MarketIndex index;
  for (std::int64_t id : {1, 2, 3, 4, 5, 6, -1})
    EXPECT_EQ(index.find_offer(board, id), M::find_offer(board, id)) << "offer " << id;
  for (const char* name : {"Ann", "aNN", "Bob", "Ann ", "", "Cid"}) {
    EXPECT_EQ(bytes(index.offers_by_owner(board, name)), bytes(M::offers_by_owner(board, name)))
        << name;
    EXPECT_EQ(index.active_offer_count(board, name),
              static_cast<std::int64_t>(M::offers_by_owner(board, name).size()))
        << name;
  }
  struct Case {
    double now;
    bool lapsed;
  } cases[] = {{99.0, false}, {100.0, true}, {1e9, true}};
  for (const Case& c : cases)
    EXPECT_EQ(index.any_lapsed(board, c.now), c.lapsed) << c.now;
}

TEST(MarketIndex, FollowsABoardThatWasReplacedOrInvalidated) {
  MarketRecord board = M::default_state();
  MarketIndex index;
  EXPECT_EQ(index.find_offer(board, 1), nullptr);
  EXPECT_FALSE(index.any_lapsed(board, 1e12));
  M::create_offer(board, "Ann", "sell", "Dagger", 1, 10, 1000.0); // the list grows
  ASSERT_NE(index.find_offer(board, 1), nullptr);
  EXPECT_TRUE(index.any_lapsed(board, 1000.0 + M::OFFER_DURATION_SEC));
  M::execute_trade(board, 1, 1, "Bob", "Ann", 2000.0); // the last unit: taken off the list
  EXPECT_EQ(index.find_offer(board, 1), nullptr);
  EXPECT_TRUE(index.offers_by_owner(board, "Ann").empty());

  // Changed in place, same length: only invalidate() tells.
  M::create_offer(board, "Ann", "buy", "Dagger", 2, 10, 3000.0);
  ASSERT_EQ(index.active_offer_count(board, "ann"), 1);
  board.offers[0].status = "cancelled";
  index.invalidate();
  EXPECT_EQ(index.active_offer_count(board, "ann"), 0);
  EXPECT_FALSE(index.any_lapsed(board, 1e12));
}

} // namespace
} // namespace kasdor
