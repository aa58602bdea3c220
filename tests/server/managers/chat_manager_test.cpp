/*
 * Sends chat lines through the chat handler in a small world and checks the reply, the messages
 * queued for each peer and the stored history. A line passes the cooldown, the cleaning and the
 * length check, then goes out by channel: global to every connected player, party and guild to
 * their members. Only global lines enter the history, which is capped. The fixture places players
 * on two floors and adds a ghost, so that delivery can be told apart from mere nearness or
 * presence in the world. Reading the queue empties it, so tests drain old messages before they
 * check new ones.
 */
#include "server/managers/chat_manager.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "shared/entities/party.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

// Counts pieces and not bytes: repeat(E_ACUTE, 255) is 255 letters in 510 bytes.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += piece;
  return out;
}

// Written as bytes, so the lengths under test don't depend on how the compiler reads the source
// file.
const std::string E_ACUTE = "\xC3\xA9";         // é, two bytes
const std::string EURO = "\xE2\x82\xAC";        // €, three bytes
const std::string REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

class ChatManagerTest : public ::testing::Test {
protected:
  // Cid stands at the same coordinates as Ann but on another floor, and Gus is a ghost: present in
  // the world, yet not to be sent anything. The floor is set up before Cid connects to it. Level 7
  // makes the sender_level in a chat line recognisable.
  void SetUp() override {
    fx.floor("subsolo_1");
    ann = fx.connect("Ann", tile_centre(0, 0));
    bob = fx.connect("Bob", tile_centre(1, 0));
    cid = fx.connect("Cid", tile_centre(0, 0), "subsolo_1");
    gus = fx.add_ghost("Gus", tile_centre(2, 0));
    ann->session->entity->level = 7;
  }

  // Calls the handler directly and returns its reply. What it sends to the peers waits in the
  // queue until the next drain.
  Dictionary say(ClientConnection& who, Dictionary payload) {
    return ChatManager::handle_chat_message(fx.world, who, payload);
  }
  Dictionary say(ClientConnection& who, std::string text, std::string channel = "global") {
    return say(who, Dictionary{{"text", std::move(text)}, {"channel", std::move(channel)}});
  }
  // The chat lines each peer got in the next drain, by peer id.
  std::map<int, std::vector<Dictionary>> lines() {
    std::map<int, std::vector<Dictionary>> out;
    for (const SentMessage& m : fx.drain()) {
      if (m.type == P::CHAT_MESSAGE)
        out[m.peer_id].push_back(m.payload);
    }
    return out;
  }
  // Replaces the complete guild state with this one guild. It doesn't touch the guild_id of any
  // entity, so a test has to set that as well to make somebody a member.
  void put_in_guild(std::int64_t guild_id, Array member_names) {
    Array members;
    for (const Variant& n : member_names)
      members.push_back(Dictionary{{"name", n}, {"rank", 1}, {"joined_at", 0.0}});
    fx.world.guild_state.replace(GuildsRecord::from_dict(
        Dictionary{{"guilds", Array{Dictionary{{"guild_id", guild_id}, {"members", members}}}},
                   {"next_guild_id", guild_id + 1}}));
  }

  // Declared before the connections, and therefore destroyed after them.
  WorldFixture fx;
  std::shared_ptr<ClientConnection> ann, bob, cid, gus;
};

TEST_F(ChatManagerTest, AGlobalLineReachesEveryFloorAndBecomesTheNewestHistoryEntry) {
  // Puts one entry into the history first, so that back() can show that Ann's line is added at the
  // end.
  say(*bob, "earlier");
  fx.drain();
  // The payload claims another sender name. The line must carry the name and level from the
  // session instead.
  EXPECT_EQ(say(*ann, Dictionary{{"text", "hello all"}, {"sender_name", "Mallory"}}),
            (Dictionary{{"ok", true}}));
  const Dictionary expected{
      {"sender_name", "Ann"}, {"sender_level", 7}, {"text", "hello all"}, {"channel", "global"}};
  auto got = lines();
  for (const auto& who : {ann, bob, cid}) {
    ASSERT_EQ(got[who->peer_id].size(), 1u) << who->session->display_name;
    EXPECT_EQ(got[who->peer_id][0], expected);
  }
  EXPECT_EQ(got.count(gus->peer_id), 0u);
  ASSERT_EQ(fx.world.chat_history.size(), 2u);
  EXPECT_EQ(fx.world.chat_history.back(), Variant(expected));
}

TEST_F(ChatManagerTest, TheHistoryKeepsTheLastHundredLines) {
  for (int i = 1; i <= 105; ++i) {
    ASSERT_EQ(say(*ann, "line " + std::to_string(i)).get("ok"), Variant(true)) << i;
    // Without this step the second line would already be refused as rate limited.
    Clock::advance_ms(ChatManager::CHAT_COOLDOWN_MS);
  }
  ASSERT_EQ(fx.world.chat_history.size(), ChatManager::MAX_HISTORY);
  EXPECT_EQ(fx.world.chat_history.front().as_dictionary().get("text"), Variant("line 6"));
  EXPECT_EQ(fx.world.chat_history.back().as_dictionary().get("text"), Variant("line 105"));

  // Throws away the broadcasts of the 105 lines, so that only the history message is left to
  // count.
  fx.drain();
  ChatManager::send_history(fx.world, bob->peer_id);
  std::vector<SentMessage> out = fx.drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].peer_id, bob->peer_id);
  EXPECT_EQ(out[0].type, P::CHAT_HISTORY);
  // The whole history travels in one message, oldest line first, and to the asking peer alone.
  EXPECT_EQ(out[0].payload.get("messages"), Variant(fx.world.chat_history));
}

TEST(ChatSanitize, CleansControlsEdgesAndInvalidBytes) {
  struct Case {
    const char* what;
    // A std::string with an explicit length where needed, because one input contains a NUL that
    // would end a C string early.
    std::string raw;
    std::string cleaned;
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x7Fa"
  // would be read as one escape. Controls go before the edges are trimmed, so the spaces inside
  // "\x01 hi \x1F" are trimmed too. In the invalid input each refused byte gives one U+FFFD: two
  // for the overlong slash, three for the surrogate.
  const Case cases[] = {
      {"controls are removed, not replaced", "line1\nline2\t\ttab", "line1line2tab"},
      {"edges are trimmed, inner spaces kept", "  a  b  ", "a  b"},
      {"delete and NUL go too",
       std::string("\x7F"
                   "a\0b",
                   4),
       "ab"},
      {"a control at the edge leaves its space trimmed", "\x01 hi \x1F", "hi"},
      {"spaces only leave nothing", "     ", ""},
      {"letters of any script and case are kept as written",
       "\xC3\x89"
       "cole " +
           EURO,
       "\xC3\x89"
       "cole " +
           EURO},
      {"a stray byte becomes U+FFFD",
       "a\xFF"
       "b",
       "a" + REPLACEMENT + "b"},
      {"a cut-off sequence becomes U+FFFD", "ok\xC3", "ok" + REPLACEMENT},
      {"an overlong slash is no slash", "\xC0\xAF", REPLACEMENT + REPLACEMENT},
      {"an encoded surrogate is refused", "\xED\xA0\x80", REPLACEMENT + REPLACEMENT + REPLACEMENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChatManager::_sanitize(c.raw), c.cleaned) << c.what;
}

TEST_F(ChatManagerTest, LengthCountsCodePointsAfterCleaning) {
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
  };
  // The limit is 255 code points. 255 euro signs pass with 765 bytes, while 256 two-byte letters
  // fail with only 512. An invalid byte counts as the one sign that replaces it, so 254 letters
  // leave room for it and 255 don't.
  const Case cases[] = {
      {"255 two-byte letters", repeat(E_ACUTE, 255), true},
      {"255 three-byte signs", repeat(EURO, 255), true},
      {"256 two-byte letters", repeat(E_ACUTE, 256), false},
      {"254 letters and an invalid byte", repeat(E_ACUTE, 254) + "\xFF", true},
      {"255 letters and an invalid byte", repeat(E_ACUTE, 255) + "\xFF", false},
      {"255 letters with spaces and controls around", "  \n" + repeat("a", 255) + "\t ", true},
  };
  for (const Case& c : cases) {
    // History and cooldown are reset for each row; otherwise an accepted line would make the next
    // row fail as rate limited.
    fx.world.chat_history.clear();
    ann->session->next_chat_ready_ms = 0;
    Dictionary r = say(*ann, c.text);
    if (c.accepted) {
      EXPECT_EQ(r, (Dictionary{{"ok", true}})) << c.what;
      ASSERT_EQ(fx.world.chat_history.size(), 1u) << c.what;
      // The history holds the cleaned text and not what the client sent.
      EXPECT_EQ(fx.world.chat_history[0].as_dictionary().get("text"),
                Variant(ChatManager::_sanitize(c.text)))
          << c.what;
    } else {
      EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", "message_too_long"}})) << c.what;
      EXPECT_TRUE(fx.world.chat_history.empty()) << c.what;
    }
  }
}

TEST_F(ChatManagerTest, ARefusedLineIsSentNowhereAndStartsNoCooldown) {
  struct Case {
    const char* what;
    Dictionary payload;
    const char* reason;
    // Only the two membership refusals send a message; for the others the reply is all the sender
    // gets.
    const char* notice; // the warning to the sender, or null
  };
  const Case cases[] = {
      {"spaces only", {{"text", "    "}}, "empty_message", nullptr},
      {"no text", {{"channel", "global"}}, "empty_message", nullptr},
      {"text of the wrong type", {{"text", 42}}, "empty_message", nullptr},
      {"too long", {{"text", repeat("x", 256)}}, "message_too_long", nullptr},
      {"party without a party",
       {{"text", "hi"}, {"channel", "party"}},
       "not_in_party",
       "You are not in a party."},
      {"guild without a guild",
       {{"text", "hi"}, {"channel", "guild"}},
       "not_in_guild",
       "You are not in a guild."},
  };
  for (const Case& c : cases) {
    fx.drain();
    EXPECT_EQ(say(*ann, c.payload), (Dictionary{{"ok", false}, {"reason", c.reason}})) << c.what;
    // Still at its starting value, which is also why the rows can follow each other without moving
    // the clock.
    EXPECT_EQ(ann->session->next_chat_ready_ms, 0) << c.what;
    std::vector<SentMessage> out = fx.drain();
    if (c.notice) {
      ASSERT_EQ(out.size(), 1u) << c.what;
      EXPECT_EQ(out[0].peer_id, ann->peer_id);
      EXPECT_EQ(out[0].type, P::SYSTEM_MESSAGE);
      EXPECT_EQ(out[0].payload, (Dictionary{{"text", c.notice}, {"level", "warning"}})) << c.what;
    } else {
      EXPECT_TRUE(out.empty()) << c.what;
    }
    EXPECT_TRUE(fx.world.chat_history.empty()) << c.what;
  }
  // Accepted at the same instant as the refusals, so none of them can have started a cooldown.
  EXPECT_EQ(say(*ann, "now it counts"), (Dictionary{{"ok", true}}));
}

TEST_F(ChatManagerTest, ASecondLineWithinTheCooldownIsRateLimitedWithOneWarning) {
  ASSERT_EQ(say(*ann, "first"), (Dictionary{{"ok", true}}));
  fx.drain();
  // One millisecond before the deadline, the last moment at which a line is still refused.
  Clock::advance_ms(ChatManager::CHAT_COOLDOWN_MS - 1);
  EXPECT_EQ(say(*ann, "second"), (Dictionary{{"ok", false}, {"reason", "rate_limited"}}));
  std::vector<SentMessage> out = fx.drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].peer_id, ann->peer_id);
  EXPECT_EQ(out[0].payload, (Dictionary{{"text", "Please wait before sending another message."},
                                        {"level", "warning"}}));
  // Even an empty line is rate limited first.
  EXPECT_EQ(say(*ann, "").get("reason"), Variant("rate_limited"));
  ASSERT_EQ(fx.world.chat_history.size(), 1u);
  // Refusals do not push the deadline on.
  Clock::advance_ms(1);
  // Exactly one full cooldown after "first". The deadline itself is accepted, and it has not moved
  // although two lines were refused meanwhile.
  EXPECT_EQ(say(*ann, "third"), (Dictionary{{"ok", true}}));
  // Another player's cooldown is its own.
  EXPECT_EQ(say(*bob, "mine"), (Dictionary{{"ok", true}}));
}

TEST_F(ChatManagerTest, AnUnknownChannelIsGlobal) {
  // An unknown name, a value of the wrong type and the right name in the wrong letter case.
  for (const Variant& channel : {Variant("trade"), Variant(3), Variant("GLOBAL")}) {
    fx.world.chat_history.clear();
    ann->session->next_chat_ready_ms = 0;
    ASSERT_EQ(say(*ann, Dictionary{{"text", "hi"}, {"channel", channel}}).get("ok"), Variant(true));
    auto got = lines();
    // Cid is on the other floor, so getting the line shows global delivery, not just a "global"
    // label.
    ASSERT_EQ(got[cid->peer_id].size(), 1u);
    EXPECT_EQ(got[cid->peer_id][0].get("channel"), Variant("global"));
    EXPECT_EQ(fx.world.chat_history.size(), 1u);
  }
}

TEST_F(ChatManagerTest, APartyLineReachesItsMembersOnlyAndIsNotStored) {
  auto party = std::make_shared<Party>();
  party->id = fx.world.next_party_id();
  // Cid is a member on another floor and Bob is a non-member close by, so membership has to decide
  // and not distance. Gus is listed too, but as a ghost gets nothing.
  party->member_entity_ids =
      Array{cid->session->entity_id, ann->session->entity_id, gus->session->entity_id};
  fx.world.parties.set(party->id, party);

  EXPECT_EQ(say(*ann, "to the party", "party"), (Dictionary{{"ok", true}}));
  auto got = lines();
  ASSERT_EQ(got[ann->peer_id].size(), 1u);
  ASSERT_EQ(got[cid->peer_id].size(), 1u);
  EXPECT_EQ(got[cid->peer_id][0].get("channel"), Variant("party"));
  EXPECT_EQ(got[cid->peer_id][0].get("sender_name"), Variant("Ann"));
  EXPECT_EQ(got.count(bob->peer_id), 0u);
  EXPECT_EQ(got.count(gus->peer_id), 0u);
  EXPECT_TRUE(fx.world.chat_history.empty());
  // Party lines share the cooldown with the other channels.
  EXPECT_EQ(say(*ann, "again", "party").get("reason"), Variant("rate_limited"));
}

TEST_F(ChatManagerTest, AGuildLineReachesConnectedMembersOnlyAndIsNotStored) {
  // Dan is on the list without being connected, so the delivery has to cope with a name that has
  // no session.
  put_in_guild(7, Array{"Ann", "Cid", "Dan", "Gus"});
  // Membership is recorded on the entity as well as in the guild's own list, and the two are set
  // to agree here.
  ann->session->entity->guild_id = 7;
  cid->session->entity->guild_id = 7;
  bob->session->entity->guild_id = 0;

  EXPECT_EQ(say(*ann, "to the guild", "guild"), (Dictionary{{"ok", true}}));
  auto got = lines();
  ASSERT_EQ(got[ann->peer_id].size(), 1u);
  ASSERT_EQ(got[cid->peer_id].size(), 1u);
  EXPECT_EQ(got[cid->peer_id][0].get("channel"), Variant("guild"));
  EXPECT_EQ(got.count(bob->peer_id), 0u);
  EXPECT_EQ(got.count(gus->peer_id), 0u);
  EXPECT_TRUE(fx.world.chat_history.empty());
}

TEST_F(ChatManagerTest, AGuildIdThatTheGuildNoLongerListsIsNoMembership) {
  struct Case {
    const char* what;
    std::int64_t guild_id;
  };
  // The guild lists only Cid. Ann's entity first claims this guild and then number 9, which
  // doesn't exist; the id on the entity is not enough in either case.
  put_in_guild(7, Array{"Cid"});
  const Case cases[] = {{"a guild that does not list the sender", 7}, {"a guild that is gone", 9}};
  for (const Case& c : cases) {
    ann->session->entity->guild_id = c.guild_id;
    EXPECT_EQ(say(*ann, "hi", "guild"), (Dictionary{{"ok", false}, {"reason", "not_in_guild"}}))
        << c.what;
    // Picks out chat lines only, so any warning sent to Ann doesn't count against the check below.
    auto got = lines();
    EXPECT_TRUE(got.empty()) << c.what;
    EXPECT_EQ(ann->session->next_chat_ready_ms, 0) << c.what;
  }
}

TEST_F(ChatManagerTest, SystemNoticesReachEveryConnectionButGhosts) {
  ChatManager::broadcast_system_message(fx.world, "Ann joined.");
  std::vector<SentMessage> out = fx.drain();
  // Collected as a list and not as a set, so a peer served twice would show up. The order is the
  // one in which the players connected.
  std::vector<int> peers;
  for (const SentMessage& m : out) {
    EXPECT_EQ(m.type, P::SYSTEM_MESSAGE);
    EXPECT_EQ(m.payload, (Dictionary{{"text", "Ann joined."}, {"level", "system"}}));
    peers.push_back(m.peer_id);
  }
  EXPECT_EQ(peers, (std::vector<int>{ann->peer_id, bob->peer_id, cid->peer_id}));
}

} // namespace
} // namespace kasdor
