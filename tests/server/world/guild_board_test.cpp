/*
 * Checks GuildBoard, which keeps the guild state together with encoded bytes for its guilds,
 * against the plain GuildSystem rules. A change runs in steps: edit() opens it, stored_record()
 * gives the record for the store, and apply() takes the edit over by move and makes it the live
 * state. The first test compares bytes and state with the same change done by the rules; the
 * second watches buffer addresses to see which guilds were encoded again.
 */
#include "server/world/guild_board.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/message_pack_codec.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/guild_system.hpp"

namespace kasdor {
namespace {

using G = GuildSystem;

// The stored record of a plain state, encoded whole as the store writes it.
std::string whole_record(const GuildsRecord& state) {
  return MessagePackCodec::encode(state.to_dict());
}

// Passes the board's record, whose guilds are already encoded one by one, through the store's own
// write step. The result equals whole_record only if those pieces join into the same bytes as one
// encoding of the full state.
std::string pieces_record(Dictionary record) {
  return MessagePackCodec::encode(PersistenceService::guilds_write(std::move(record)).record);
}

GuildsRecord three_guilds() {
  GuildsRecord state = G::default_state();
  for (const char* leader : {"Ann", "Bob", "Cid"}) {
    // g refers into the guild list of state, so it is finished with before the next create_guild,
    // which may grow that list. The ids come out as 1, 2 and 3 for Ann, Bob and Cid.
    GuildEntry& g = G::create_guild(state, std::string("Guild of ") + leader, "ABC",
                                    Color{0.5f, 1, 1, 1}, leader, 100.0);
    G::add_member(g, std::string(leader) + "'s friend", G::MEMBER, 101.0);
    for (int i = 0; i < 3; ++i)
      G::append_log(g, G::LOG_JOINED, leader, "", 102.0 + i);
  }
  return state;
}

// A change made through the board, and the same change made by the rules on a plain copy of
// the state: the stored bytes and the live state after it must be the same.
struct Case {
  const char* what;
  GuildsRecord start;
  std::function<void(GuildBoard::Edit&)> through_board;
  std::function<void(GuildsRecord&)> on_plain_state;
};

TEST(GuildBoard, EveryChangeIsStoredAsTheWholeStateItLeaves) {
  // A bare number, an entry without an id and two entries with id 2: the board has to treat them
  // just as the rules do, including which of the two an edit reaches and what a disband of id 2
  // leaves behind.
  const GuildsRecord odd = GuildsRecord::from_dict(
      Dictionary{{"guilds", Array{7, Dictionary{{"name", "no id"}},
                                  Dictionary{{"guild_id", 2}, {"name", "first two"}},
                                  Dictionary{{"guild_id", 2}, {"name", "second two"}}}},
                 {"next_guild_id", 3}});
  const Case cases[] = {
      {"a guild in the middle edited", three_guilds(),
       [](GuildBoard::Edit& c) {
         GuildEntry& g = *c.guild(2);
         G::set_member_rank(g, "Bob's friend", G::VICE_LEADER);
         G::append_log(g, G::LOG_PROMOTED, "Bob", "Bob's friend", 200.0);
       },
       [](GuildsRecord& s) {
         GuildEntry& g = *G::find_guild(s, 2);
         G::set_member_rank(g, "Bob's friend", G::VICE_LEADER);
         G::append_log(g, G::LOG_PROMOTED, "Bob", "Bob's friend", 200.0);
       }},
      {"a guild founded", three_guilds(),
       [](GuildBoard::Edit& c) { c.found("New Blood", "NEW", Color{}, "Dee", 300.0); },
       [](GuildsRecord& s) { G::create_guild(s, "New Blood", "NEW", Color{}, "Dee", 300.0); }},
      {"the first guild disbanded", three_guilds(), [](GuildBoard::Edit& c) { c.disband(1); },
       [](GuildsRecord& s) { G::remove_guild(s, 1); }},
      {"nothing to disband", three_guilds(), [](GuildBoard::Edit& c) { c.disband(9); },
       [](GuildsRecord&) {}},
      {"a guild founded into a state without a list or a next id",
       GuildsRecord::from_dict(Dictionary{{"guilds", "none"}}),
       [](GuildBoard::Edit& c) { c.found("Alone", "ALN", Color{}, "Eve", 1.0); },
       [](GuildsRecord& s) { G::create_guild(s, "Alone", "ALN", Color{}, "Eve", 1.0); }},
      {"entries that are no guilds, and one id twice", odd,
       [](GuildBoard::Edit& c) { c.guild(2)->name = "edited"; },
       [](GuildsRecord& s) { G::find_guild(s, 2)->name = "edited"; }},
      {"the same id twice, disbanded", odd, [](GuildBoard::Edit& c) { c.disband(2); },
       [](GuildsRecord& s) { G::remove_guild(s, 2); }},
  };
  for (const Case& c : cases) {
    GuildBoard board;
    board.replace(c.start);
    // Kept bytes for every guild first, as after earlier changes.
    {
      GuildBoard::Edit none = board.edit();
      EXPECT_EQ(pieces_record(board.stored_record(none)), whole_record(c.start)) << c.what;
    }
    GuildsRecord expected = c.start;
    c.on_plain_state(expected);
    GuildBoard::Edit change = board.edit();
    c.through_board(change);
    // The record is asked for before apply(), yet it must already show the change. apply()
    // consumes the edit, so this order cannot be turned round.
    EXPECT_EQ(pieces_record(board.stored_record(change)), whole_record(expected)) << c.what;
    board.apply(std::move(change));
    EXPECT_EQ(board.record(), expected) << c.what;
    // The bytes kept through the change are still those of the state.
    GuildBoard::Edit after = board.edit();
    EXPECT_EQ(pieces_record(board.stored_record(after)), whole_record(expected)) << c.what;
  }
}

// Returns the address of a guild's bytes, not their content: equal addresses mean the kept buffer
// was reused, while equal content could also come from a new encoding. i is the position in the
// list, so guild 3 is piece 2.
const std::string* piece_of(const Dictionary& record, std::size_t i) {
  return &record.get("guilds").as_array()[i].as_encoded().bytes();
}

TEST(GuildBoard, OnlyTheChangedGuildIsEncodedAgainAndAReplacementForgetsAll) {
  GuildBoard board;
  EXPECT_FALSE(board.loaded());
  board.replace(three_guilds());
  EXPECT_TRUE(board.loaded());
  GuildBoard::Edit first = board.edit();
  const Dictionary before = board.stored_record(first);

  GuildBoard::Edit change = board.edit();
  G::append_log(*change.guild(3), G::LOG_LEFT, "Cid's friend", "", 400.0);
  const Dictionary during = board.stored_record(change);
  EXPECT_EQ(piece_of(during, 0), piece_of(before, 0));
  EXPECT_EQ(piece_of(during, 1), piece_of(before, 1));
  EXPECT_NE(*piece_of(during, 2), *piece_of(before, 2));
  board.apply(std::move(change));
  GuildBoard::Edit next = board.edit();
  const Dictionary after = board.stored_record(next);
  EXPECT_EQ(piece_of(after, 2), piece_of(during, 2)) << "the change's own bytes are kept";

  board.replace(board.record());
  GuildBoard::Edit fresh = board.edit();
  const Dictionary again = board.stored_record(fresh);
  // The old buffers are still held by the earlier record, so a new one cannot happen to land on
  // the same address. Equal content at another address shows that a replacement encodes afresh
  // even for an unchanged state.
  EXPECT_NE(piece_of(again, 0), piece_of(after, 0));
  EXPECT_EQ(*piece_of(again, 0), *piece_of(after, 0));

  board.unload();
  EXPECT_FALSE(board.loaded()) << "an emptied state reads the store again";
}

} // namespace
} // namespace kasdor
