/*
 * Checks the rules for guilds: which names and tags are allowed, how the guild record changes and
 * which rank may do what. The functions work on a plain record passed in by the caller. Creating a
 * guild numbers it, makes its creator the leader and starts its log; later calls alter members and
 * ranks in place. Ranks run from 0 to 3, from no membership to leader, and the permission tests go
 * through all four.
 */
#include "shared/systems/guild_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kasdor {
namespace {

using G = GuildSystem;

TEST(GuildSystemNames, NameCodesInCheckOrder) {
  struct Case {
    const char* what;
    std::string name;
    const char* code;
  };
  // One code is returned, so the order of checks shows: "GM" is reserved but too short, and length
  // is reported. Length counts characters, not bytes: the accented row has 22 + 1 + 1 = 24
  // characters in 25 bytes and still gets past the length check to fail on its letter. Reserved
  // words must match the whole name, so "Admins" is allowed.
  const Case cases[] = {
      {"empty", "", "invalid_name"},
      {"two letters", "ab", "invalid_name_length"},
      {"25 letters", std::string(25, 'a'), "invalid_name_length"},
      {"24 letters", std::string(24, 'a'), ""},
      {"three letters", "abc", ""},
      {"inner spaces", "The  Warriors", ""},
      {"digits", "Guild 42", ""},
      {"at sign", "War@riors", "invalid_name_chars"},
      {"exclamation mark", "Warriors!", "invalid_name_chars"},
      {"underscore", "The_Warriors", "invalid_name_chars"},
      {"tab", "The\tWarriors", "invalid_name_chars"},
      {"accented letter", "J\xc3\xb6rg Team", "invalid_name_chars"},
      {"24 characters with an accent", std::string(22, 'a') + "\xc3\xb6" + "a",
       "invalid_name_chars"},
      {"reserved, other case", "Admin", "reserved_name"},
      {"reserved, upper case", "SYSTEM", "reserved_name"},
      {"reserved with a space", "Game Master", "reserved_name"},
      {"reserved word inside a longer name", "Admins", ""},
      {"the game's name", "KASDOR", "reserved_name"},
      {"short reserved name is caught by length first", "GM", "invalid_name_length"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(G::validate_name(c.name), c.code) << c.what;
}

TEST(GuildSystemNames, AbbreviationCodes) {
  struct Case {
    const char* what;
    const char* tag;
    const char* code;
  };
  // Exactly three letters are required. "T1R" and "T R" have the right length, so they reach the
  // character check.
  const Case cases[] = {
      {"empty", "", "invalid_abbreviation_length"},
      {"two letters", "TW", "invalid_abbreviation_length"},
      {"four letters", "WARR", "invalid_abbreviation_length"},
      {"a digit", "T1R", "invalid_abbreviation_chars"},
      {"a space", "T R", "invalid_abbreviation_chars"},
      {"three letters", "TWR", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(G::validate_abbreviation(c.tag), c.code) << c.what;
}

TEST(GuildSystemNames, UniquenessIgnoresCase) {
  GuildsRecord state = G::default_state();
  G::create_guild(state, "The Warriors", "TWR", Color{}, "Alice", 1.0);
  struct Case {
    const char* what;
    bool name;
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {"same name lower case", true, "the warriors", true},
      {"same name upper case", true, "THE WARRIORS", true},
      {"other name", true, "The Slayers", false},
      {"tag lower case", false, "twr", true},
      {"other tag", false, "TSL", false},
  };
  for (const Case& c : cases) {
    // The row's flag picks which of the two lookups is asked; both ignore case.
    const bool got = c.name ? G::name_taken(state, c.value) : G::abbreviation_taken(state, c.value);
    EXPECT_EQ(got, c.taken) << c.what;
  }
}

TEST(GuildSystemRecords, CreationNumbersGuildsAndNeverReusesAnId) {
  GuildsRecord state = G::default_state();
  // A reference into the record may not survive a change to its guild list, so every check on
  // first stands before the next guild is created.
  GuildEntry& first = G::create_guild(state, "One", "ONE", Color{1, 0, 0, 1}, "Alice", 10.5);
  EXPECT_EQ(first.guild_id, 1);
  EXPECT_EQ(first.leader_name, "Alice");
  EXPECT_EQ(first.created_at, 10.5);
  // The creator becomes a member at once, with rank 3 and the guild's creation time as joining
  // time.
  ASSERT_EQ(first.members.size(), 1u);
  EXPECT_EQ(first.members[0].to_value(),
            Variant(Dictionary{{"name", "Alice"}, {"rank", 3}, {"joined_at", 10.5}}));
  ASSERT_EQ(G::log_entries(first).size(), 1u);
  EXPECT_EQ(G::log_entries(first)[0].to_value(), Variant(Dictionary{{"action", "created"},
                                                                    {"actor_name", "Alice"},
                                                                    {"target_name", ""},
                                                                    {"timestamp", 10.5}}));
  EXPECT_EQ(G::create_guild(state, "Two", "TWO", Color{}, "Bob", 11).guild_id, 2);
  EXPECT_TRUE(G::remove_guild(state, 1));
  EXPECT_FALSE(G::remove_guild(state, 1));
  // Guild 1 is gone and only guild 2 is left, yet the next id is 3: numbers come from a running
  // counter, not from the list's size. Old references to id 1 therefore cannot point at a newer
  // guild.
  EXPECT_EQ(G::create_guild(state, "Three", "THR", Color{}, "Cid", 12).guild_id, 3);
  EXPECT_EQ(G::find_guild(state, 1), nullptr);
  EXPECT_EQ(G::find_guild(state, 0), nullptr);
  EXPECT_EQ(G::find_guild(state, 3)->name, "Three");
  // Creation order is kept.
  EXPECT_EQ(state.guilds[0].guild_id, 2);
}

TEST(GuildSystemRecords, LogKeepsTheNewestFiveHundred) {
  GuildEntry guild;
  EXPECT_TRUE(G::log_entries(guild).empty());
  // Entries p0 to p504 are 505 in all, so the five oldest, p0 to p4, are dropped. The newest
  // stands first, which puts p504 at the front and p5 at the back.
  for (int i = 0; i < 505; ++i)
    G::append_log(guild, G::LOG_JOINED, "p" + std::to_string(i), "", i);
  const std::vector<GuildLogEntry>& log = G::log_entries(guild);
  ASSERT_EQ(log.size(), 500u);
  EXPECT_EQ(log.front().actor_name, "p504");
  EXPECT_EQ(log.back().actor_name, "p5");
}

TEST(GuildSystemRecords, MembersAreFoundIgnoringCaseAndCapped) {
  GuildsRecord state = G::default_state();
  GuildEntry& guild = G::create_guild(state, "One", "ONE", Color{}, "Alice", 1);
  G::add_member(guild, "Bob", G::MEMBER, 2);
  // Ignored without a second entry; the size of 2 below is Alice and Bob.
  G::add_member(guild, "BOB", G::MEMBER, 3); // already a member
  EXPECT_EQ(guild.members.size(), 2u);
  // Lookup finds the member under another spelling but returns the name as first stored.
  EXPECT_EQ(G::find_member(guild, "bob")->name, "Bob");
  EXPECT_EQ(G::member_rank(guild, "bob"), G::MEMBER);
  G::set_member_rank(guild, "bOb", G::VICE_LEADER);
  EXPECT_EQ(G::member_rank(guild, "Bob"), G::VICE_LEADER);
  G::remove_member(guild, "BOB");
  EXPECT_FALSE(G::is_member(guild, "Bob"));
  // Someone outside the guild has the rank NONE, so permission checks can take the result of
  // member_rank directly.
  EXPECT_EQ(G::member_rank(guild, "Bob"), G::NONE);
  // Setting a rank does not add the person, even with the leader's rank.
  G::set_member_rank(guild, "Nobody", G::LEADER); // nothing
  EXPECT_EQ(guild.members.size(), 1u);

  // Alice is the only member left after the removal, so 48 more make 49, one below the limit of
  // 50.
  for (int i = 0; i < 48; ++i)
    G::add_member(guild, "m" + std::to_string(i), G::MEMBER, 4);
  EXPECT_FALSE(G::is_full(guild)); // 49
  G::add_member(guild, "last", G::MEMBER, 5);
  EXPECT_TRUE(G::is_full(guild)); // 50
}

TEST(GuildSystemRecords, TransferMakesTheOldLeaderViceLeader) {
  GuildsRecord state = G::default_state();
  GuildEntry& guild = G::create_guild(state, "One", "ONE", Color{}, "Alice", 1);
  G::add_member(guild, "Bob", G::MEMBER, 2);
  // Three things change together: the new leader's rank, the old leader's rank and leader_name. If
  // one lagged behind, the guild would have two leaders or name the wrong one.
  G::transfer_leadership(guild, "Bob");
  EXPECT_EQ(G::member_rank(guild, "Bob"), G::LEADER);
  EXPECT_EQ(G::member_rank(guild, "Alice"), G::VICE_LEADER);
  EXPECT_EQ(guild.leader_name, "Bob");
}

TEST(GuildSystemRights, KickMatrix) {
  // Rows: actor rank 0..3; columns: target rank 0..3.
  const bool expected[4][4] = {
      {false, false, false, false},
      {false, false, false, false},
      {false, true, false, false},
      {true, true, true, false},
  };
  for (int actor = 0; actor < 4; ++actor) {
    for (int target = 0; target < 4; ++target) {
      EXPECT_EQ(G::can_kick(actor, target), expected[actor][target])
          << "actor " << actor << " target " << target;
    }
  }
}

TEST(GuildSystemRights, OtherPermissionsByRank) {
  // The function pointer lets one loop try every permission that depends on the actor's rank
  // alone; kicking also needs the target's rank and has its own test.
  struct Row {
    const char* what;
    bool (*allowed)(std::int64_t);
    bool by_rank[4];
  };
  // Vice leaders may invite, but the other four actions belong to the leader.
  const Row rows[] = {
      {"invite", G::can_invite, {false, false, true, true}},
      {"promote", G::can_promote, {false, false, false, true}},
      {"demote", G::can_demote, {false, false, false, true}},
      {"transfer", G::can_transfer_leadership, {false, false, false, true}},
      {"disband", G::can_disband, {false, false, false, true}},
  };
  for (const Row& row : rows) {
    for (int rank = 0; rank < 4; ++rank)
      EXPECT_EQ(row.allowed(rank), row.by_rank[rank]) << row.what << " rank " << rank;
  }
}

TEST(GuildSystemRecords, ShieldColourIsClampedAndNonFiniteIsWhite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each channel is limited to 0 to 1 separately: 2 becomes 1, -1 becomes 0 and 0.5 stays.
  EXPECT_EQ(G::clean_shield_color(Color{2, -1, 0.5f, 1}), (Color{1, 0, 0.5f, 1}));
  // One bad channel discards the whole colour, since NaN has no nearest valid value. Infinity is
  // treated the same and not clamped to 1, and alpha counts as a channel too.
  EXPECT_EQ(G::clean_shield_color(Color{nan, 0, 0, 1}), Color{});
  EXPECT_EQ(G::clean_shield_color(Color{0, 0, 0, -inf}), Color{});
}

} // namespace
} // namespace kasdor
