/*
 * Checks a friend list kept as a plain vector of names, where lookup, adding and removing compare
 * names without regard to ASCII case. The list keeps the order of adding and the spelling first
 * given.
 */
#include "shared/systems/friend_system.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

using Names = std::vector<std::string>;

TEST(FriendSystem, ListOperationsIgnoreAsciiCaseOnly) {
  struct Case {
    const char* what;
    Names list;
    std::string name;
    bool has;
  };
  // Folding works on ASCII bytes alone: in the last row the two bytes of the accented letter are
  // identical and only "lan" against "LAN" needs folding.
  const Case cases[] = {
      {"the same spelling", {"Bob"}, "Bob", true},
      {"another case", {"Bob"}, "bOB", true},
      {"a longer name is another name", {"Bob"}, "Bobby", false},
      {"an empty name is nobody", {"Bob"}, "", false},
      // Only ASCII letters fold: these stay two names.
      {"accented capitals are not folded", {"\xC3\x89lan"}, "\xC3\xA9lan", false},
      {"the same accented name", {"\xC3\x89lan"}, "\xC3\x89LAN", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FriendSystem::has_friend(c.list, c.name), c.has) << c.what;
}

TEST(FriendSystem, AddKeepsOneEntryAndRemoveTakesTheFirstMatch) {
  Names list;
  EXPECT_TRUE(FriendSystem::add_friend(list, "Bob"));
  // The refused spelling does not replace the stored one; "Bob" stays.
  EXPECT_FALSE(FriendSystem::add_friend(list, "BOB"));
  EXPECT_TRUE(FriendSystem::add_friend(list, "Ann"));
  EXPECT_EQ(list, (Names{"Bob", "Ann"}));

  EXPECT_FALSE(FriendSystem::remove_friend(list, "Cid"));
  EXPECT_TRUE(FriendSystem::remove_friend(list, "bob"));
  EXPECT_EQ(list, (Names{"Ann"}));
  EXPECT_FALSE(FriendSystem::remove_friend(list, "bob"));
}

} // namespace
} // namespace kasdor
