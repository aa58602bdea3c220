/*
 * Checks a map that lists its keys in order of arrival: an update leaves a key in its place, while
 * erasing and setting it again moves it to the end.
 */
#include "platform/insertion_map.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kasdor {
namespace {

TEST(InsertionMap, KeepsArrivalOrderThroughErasesAndUpdates) {
  InsertionMap<int, std::string> players;
  players.set(7, "a");
  players.set(3, "b");
  players.set(9, "c");
  players.set(3, "b2"); // an update keeps its place
  EXPECT_EQ(players.keys(), (std::vector<int>{7, 3, 9}));
  EXPECT_TRUE(players.erase(7));
  EXPECT_FALSE(players.erase(7));
  players.set(7, "again"); // a return arrives last
  EXPECT_EQ(players.keys(), (std::vector<int>{3, 9, 7}));
  ASSERT_NE(players.find(9), nullptr);
  EXPECT_EQ(*players.find(9), "c");
  EXPECT_EQ(*players.find(3), "b2");
  EXPECT_EQ(players.find(1), nullptr);
  // find() marks an absent key with a null pointer; get() gives an empty string, which a stored
  // empty value would look like too.
  EXPECT_EQ(players.get(1), "");
}

} // namespace
} // namespace kasdor
