/*
 * Checks that guild records survive reading and writing byte for byte, even when they were edited
 * by hand or are partly malformed. A stored dictionary is read into a GuildsRecord or GuildEntry,
 * changed through its fields or the GuildSystem rules, and written again; the result is compared
 * in encoded form. The last test covers what is sent to clients: the member view, the guild
 * payload, the tag and the invitation.
 */
#include "shared/entities/guild_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/message_pack_codec.hpp"
#include "shared/systems/guild_system.hpp"
#include "tests/support/dictionary_edits.hpp"

namespace kasdor {
namespace {

using testing::with;
using testing::without;

using G = GuildSystem;

// Compared as bytes: types and key order count, and a NaN is not equal to itself.
std::string bytes(const Variant& v) { return MessagePackCodec::encode(v); }

Dictionary member(const char* name, std::int64_t rank) {
  return Dictionary{{"name", name}, {"rank", rank}, {"joined_at", 2.5}};
}

// Key order and value types are part of this fixture, since the comparisons are made on bytes: the
// times are reals and the ids and ranks whole numbers. Each call builds a new dictionary, so an
// edit in one case cannot reach another.
Dictionary written_guild() {
  return Dictionary{
      {"guild_id", 4},
      {"name", "The Warriors"},
      {"abbreviation", "TWR"},
      {"shield_color", Color{1, 0, 0, 1}},
      {"leader_name", "Ann"},
      {"created_at", 1.5},
      {"members", Array{member("Ann", 3), member("Bob", 1)}},
      {"log",
       Array{Dictionary{
           {"action", "joined"}, {"actor_name", "Bob"}, {"target_name", ""}, {"timestamp", 2.5}}}}};
}

// The next id is one above the fixture's guild id 4.
Dictionary state_of(Array guilds) {
  return Dictionary{{"guilds", std::move(guilds)}, {"next_guild_id", 5}};
}

TEST(GuildRecord, EveryStoredRecordComesBackAsItWasWritten) {
  // The name goes in first and keeps that place when the loop sets it again, so the content equals
  // written_guild() and only the order differs.
  Dictionary reordered{{"name", "The Warriors"}};
  for (std::size_t i = 0; i < written_guild().size(); ++i)
    reordered.set(written_guild().key_at(i), written_guild().value_at(i));
  struct Case {
    const char* what;
    Array guilds;
    std::int64_t first_id;
    std::size_t first_members;
  };
  // Reading is lenient, yet nothing may be lost in writing. A missing id reads as 0 and members
  // that are no list read as none, but the stored values come back out. The stray 17 still takes a
  // place among the members, hence a count of 2, and the stray 7 takes one among the guilds, as an
  // entry with id 0 and no members.
  const Case cases[] = {
      {"the form the server writes", Array{written_guild()}, 4, 2},
      {"a NaN founding time in that form", Array{with(written_guild(), "created_at", std::nan(""))},
       4, 2},
      {"keys in another order", Array{reordered}, 4, 2},
      {"a key of its own", Array{with(written_guild(), "motto", "onwards")}, 4, 2},
      {"no id", Array{without(written_guild(), "guild_id")}, 0, 2},
      {"a whole-number founding time", Array{with(written_guild(), "created_at", 1)}, 4, 2},
      {"members that is no list", Array{with(written_guild(), "members", "many")}, 4, 0},
      {"a member without a join time and one that is no member",
       Array{with(written_guild(), "members", Array{Dictionary{{"name", "Ann"}, {"rank", 3}}, 17})},
       4, 2},
      {"a log line with a whole-number time",
       Array{with(written_guild(), "log",
                  Array{Dictionary{{"action", "left"}, {"actor_name", "X"}, {"timestamp", 9}}})},
       4, 2},
      {"an entry that is no guild first", Array{7, written_guild()}, 0, 0},
  };
  for (const Case& c : cases) {
    const Dictionary stored = state_of(c.guilds);
    const GuildsRecord record = GuildsRecord::from_dict(stored);
    // Guards the [0] below, and shows that entries that are no guild are not dropped, which would
    // shift the others.
    ASSERT_EQ(record.guilds.size(), c.guilds.size()) << c.what;
    EXPECT_EQ(record.guilds[0].guild_id, c.first_id) << c.what;
    EXPECT_EQ(record.guilds[0].members.size(), c.first_members) << c.what;
    EXPECT_EQ(bytes(record.to_dict()), bytes(stored)) << c.what;
  }
  // A record without its keys reads as the empty state and is written in the one form.
  EXPECT_EQ(bytes(GuildsRecord::from_dict(Dictionary{{"guilds", "none"}}).to_dict()),
            bytes(Dictionary{{"guilds", Array{}}, {"next_guild_id", 1}}));
}

TEST(GuildRecord, AnEditedHandMadeGuildIsWrittenWithOnlyItsChangesInPlace) {
  const Dictionary stored =
      with(with(written_guild(), "motto", "onwards"), "members",
           Array{Dictionary{{"name", "Ann"}, {"rank", 3}}, 17, member("Bob", 1)});
  GuildEntry guild = GuildsRecord::from_dict(state_of(Array{stored})).guilds[0];
  // The 17 is held in the member list without a name, so a search for the empty name could wrongly
  // hit it.
  EXPECT_EQ(G::find_member(guild, ""), nullptr) << "a stored value that is no member is none";
  // Names are matched without regard to case: "ann" finds "Ann", and the stored spelling stays.
  G::set_member_rank(guild, "ann", G::VICE_LEADER);
  G::set_member_rank(guild, "bob", G::LEADER);
  guild.leader_name = "Bob";
  // Only the two ranks and the leader's name differ. Ann's entry gains no joined_at, and the 17
  // and the motto keep their places.
  EXPECT_EQ(bytes(guild.to_value()),
            bytes(with(with(with(written_guild(), "motto", "onwards"), "members",
                            Array{Dictionary{{"name", "Ann"}, {"rank", 2}}, 17, member("Bob", 3)}),
                       "leader_name", "Bob")));

  // A list that was missing is added at the end, as the rules would set it on the entry.
  GuildEntry sparse = GuildEntry::from_value(Dictionary{{"guild_id", 9}, {"name", "Few"}});
  // Only the list that was touched appears in the output; members, shield_color and the other
  // absent keys stay absent.
  G::append_log(sparse, G::LOG_LEFT, "Cid", "", 3.0);
  EXPECT_EQ(bytes(sparse.to_value()),
            bytes(Dictionary{{"guild_id", 9},
                             {"name", "Few"},
                             {"log", Array{Dictionary{{"action", "left"},
                                                      {"actor_name", "Cid"},
                                                      {"target_name", ""},
                                                      {"timestamp", 3.0}}}}}));
}

TEST(GuildRecord, TheWireFormsCarryTheGuildAsStored) {
  GuildEntry guild = GuildEntry::from_value(written_guild());
  // Together with the stored line this makes four log lines, more than the limit of 2 passed to
  // payload() below.
  for (int i = 0; i < 3; ++i)
    G::append_log(guild, G::LOG_PROMOTED, "Ann", "Bob", 10.0 + i);
  // The arguments fill the last four keys of the view in turn: online, level, vocation and
  // last_seen_at.
  const Array views{guild.members[0].view(true, 8, 1, 0.0)};
  // The numbers are the member limit 50, the log limit 2 and the coins 120; LEADER is the rank of
  // the one who receives the payload.
  const Dictionary payload = guild.payload(views, 50, 2, G::LEADER, 120);
  EXPECT_EQ(payload.keys(), (std::vector<std::string>{
                                "ok", "in_guild", "reason", "guild_id", "name", "abbreviation",
                                "shield_color", "leader_name", "members", "member_count",
                                "max_members", "log", "guild_rank", "kasdor_coins"}));
  // The count comes from the views handed in, here one, and not from the guild's two members.
  EXPECT_EQ(payload.get("member_count").as_int(), 1);
  ASSERT_EQ(payload.get("log").as_array().size(), 2u) << "the newest lines only";
  // The payload's log starts with the same line as the guild's, so the newest line stands at the
  // front.
  EXPECT_EQ(payload.get("log").as_array()[0], guild.log[0].to_value());
  EXPECT_EQ(views[0].as_dictionary().keys(),
            (std::vector<std::string>{"name", "rank", "joined_at", "online", "level", "vocation",
                                      "last_seen_at"}));
  EXPECT_EQ(guild.tag(7), (Dictionary{{"entity_id", 7},
                                      {"in_guild", true},
                                      {"abbreviation", "TWR"},
                                      {"shield_color", Color{1, 0, 0, 1}}}));
  const GuildInvite invite{4, "Ann", 99};
  // Guild name and abbreviation are taken from the guild passed in; the invite's 99 does not go
  // out.
  EXPECT_EQ(invite.invitation(guild), (Dictionary{{"guild_id", 4},
                                                  {"guild_name", "The Warriors"},
                                                  {"guild_abbreviation", "TWR"},
                                                  {"inviter_name", "Ann"}}));
}

} // namespace
} // namespace kasdor
