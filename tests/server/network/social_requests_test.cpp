// Chat lines, private messages and friend lists between real clients over ENet.

#include <gtest/gtest.h>

#include "platform/readers.hpp"
#include "server/managers/chat_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

using Messages = std::deque<EnvelopeClient::Message>;

// The messages of the given types, in the order they arrived.
Messages only(const Messages& all, std::initializer_list<std::string_view> types) {
  Messages out;
  for (const auto& m : all) {
    for (std::string_view t : types) {
      // Every type is compared with the same message, so the result keeps arrival order whatever
      // order the caller lists the types in.
      if (m.type == t) {
        out.push_back(m);
        // Stops at the first match, so a type listed twice would still add the message once.
        break;
      }
    }
  }
  return out;
}

// GoogleTest builds a new instance for each TEST_F, so every test starts with its own server
// fixture and no characters, chat lines or friends carry over through it.
class SocialRequestsTest : public ::testing::Test {
protected:
  GameServerFixture f;
};

TEST_F(SocialRequestsTest, AGlobalLineAPrivateMessageAndAFriendAddBetweenThreeClients) {
  ASSERT_TRUE(f.started);
  EnvelopeClient ann = f.signed_in("acc_ann", "Ann");
  EnvelopeClient bob = f.signed_in("acc_bob", "Bob");
  EnvelopeClient cid = f.signed_in("acc_cid", "Cid");
  // Clears what the sign-ins themselves caused, since the checks on these two clients count
  // messages exactly. Cid is read with next_of first, which skips other types.
  ann.drain();
  bob.drain();

  // The reply reaches the sender before its own copy of the line.
  ann.send(P::CHAT_MESSAGE_REQUEST, Dictionary{{"text", "hello"}, {"sender_name", "Cid"}});
  // Filtering drops unrelated traffic such as movement, yet a second reply or a duplicate of the
  // line would still break the count of two.
  Messages seen = only(ann.drain(), {P::ERROR_RESULT, P::CHAT_MESSAGE});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, P::ERROR_RESULT);
  EXPECT_EQ(seen[0].payload, (Dictionary{{"ok", true}}));
  // The request claimed sender_name "Cid", but the line goes out as "Ann": the server names the
  // sender from the connection, not from the payload.
  EXPECT_EQ(seen[1].payload.get("sender_name"), Variant("Ann"));
  for (EnvelopeClient* other : {&bob, &cid}) {
    std::optional<EnvelopeClient::Message> line = other->next_of(P::CHAT_MESSAGE);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->payload.get("text"), Variant("hello"));
    // The request carried no channel, so this also fixes the default as "global".
    EXPECT_EQ(line->payload.get("channel"), Variant("global"));
  }

  // The target is typed as "cid" while the character is "Cid"; the lookup ignores case, and the
  // payloads below carry the stored spelling.
  bob.send(P::PRIVATE_MESSAGE_REQUEST, Dictionary{{"target_name", "cid"}, {"text", "psst"}});
  seen = only(bob.drain(), {P::PRIVATE_MESSAGE_ERROR, P::PRIVATE_MESSAGE});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].payload, (Dictionary{{"ok", true}}));
  // other_name is the far end of the conversation as seen by the reader. Bob's own copy therefore
  // names Cid, while Cid's copy names Bob in both fields.
  EXPECT_EQ(seen[1].payload,
            (Dictionary{{"sender_name", "Bob"}, {"other_name", "Cid"}, {"text", "psst"}}));
  std::optional<EnvelopeClient::Message> whisper = cid.next_of(P::PRIVATE_MESSAGE);
  ASSERT_TRUE(whisper);
  EXPECT_EQ(whisper->payload,
            (Dictionary{{"sender_name", "Bob"}, {"other_name", "Bob"}, {"text", "psst"}}));
  // Ann is online but not part of the conversation, so no copy may reach her.
  EXPECT_TRUE(only(ann.drain(), {P::PRIVATE_MESSAGE}).empty());

  // The same case rule holds for friends: "ANN" is accepted and listed as "Ann". The reply comes
  // first, then the whole refreshed list rather than just the new entry.
  cid.send(P::FRIEND_ADD_REQUEST, Dictionary{{"character_name", "ANN"}});
  seen = only(cid.drain(), {P::FRIEND_ERROR, P::FRIEND_LIST_UPDATE});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].payload, (Dictionary{{"ok", true}}));
  EXPECT_EQ(seen[1].payload,
            (Dictionary{{"friends", Array{Dictionary{{"name", "Ann"}, {"online", true}}}}}));
  std::optional<EnvelopeClient::Message> refused =
      cid.request(P::FRIEND_ADD_REQUEST, Dictionary{{"character_name", "Nobody"}});
  ASSERT_TRUE(refused);
  // Refusals and successes share this reply type, so a client has to read "ok" to tell them apart.
  EXPECT_EQ(refused->type, P::FRIEND_ERROR);
  EXPECT_EQ(refused->payload, (Dictionary{{"ok", false}, {"reason", "character_not_found"}}));
}

TEST_F(SocialRequestsTest, ComingAndGoingReachTheHistoryTheNoticesAndTheFriends) {
  EnvelopeClient ann = f.signed_in("acc_ann", "Ann");
  // Spoken before Dan connects, so he can learn of it only through the history sent at his
  // sign-in.
  ann.send(P::CHAT_MESSAGE_REQUEST, Dictionary{{"text", "before you came"}});
  ann.send(P::FRIEND_ADD_REQUEST, Dictionary{{"character_name", "Dan"}});
  ann.drain();
  // Dan must be stored before Ann can list him.
  f.token_for("acc_dan", "Dan");
  ann.send(P::FRIEND_ADD_REQUEST, Dictionary{{"character_name", "dan"}});
  ann.drain();
  // The list holds one entry in the stored spelling, so the first request, made before Dan
  // existed, left nothing behind.
  ASSERT_EQ(f.connection_of("Ann")->session->friends, (std::vector<std::string>{"Dan"}));

  EnvelopeClient dan = f.client();
  // Authenticating by hand keeps the arrival messages in order for the check below.
  dan.send(P::AUTH_REQUEST, Dictionary{{"token", f.token_for("acc_dan", "Dan")}});
  Messages arrival = dan.drain();
  std::vector<std::string> types;
  // FRIEND_STATUS_UPDATE is let through the filter although the expected list lacks it, so the
  // test fails if Dan is sent one about his own arrival.
  for (const auto& m :
       only(arrival, {P::AUTH_RESULT, P::SPAWN_PLAYER, P::WORLD_SNAPSHOT, P::CHAT_HISTORY,
                      P::SYSTEM_MESSAGE, P::FRIEND_STATUS_UPDATE, P::HUNT_HELPER_UPDATE})) {
    types.push_back(m.type);
  }
  // The trailing spawn is the floor's broadcast of the newcomer, sent after direct messages.
  EXPECT_EQ(types, (std::vector<std::string>{
                       std::string(P::AUTH_RESULT), std::string(P::SPAWN_PLAYER),
                       std::string(P::WORLD_SNAPSHOT), std::string(P::CHAT_HISTORY),
                       std::string(P::SYSTEM_MESSAGE), std::string(P::HUNT_HELPER_UPDATE),
                       std::string(P::SPAWN_PLAYER)}));
  Messages history = only(arrival, {P::CHAT_HISTORY});
  ASSERT_EQ(history.size(), 1u);
  const Array& lines = readers::read_array(history[0].payload, "messages");
  // One line means that join notices are not kept in the history a newcomer receives.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].as_dictionary().get("text"), Variant("before you came"));

  Messages heard = only(ann.drain(), {P::SYSTEM_MESSAGE, P::FRIEND_STATUS_UPDATE});
  ASSERT_EQ(heard.size(), 2u);
  // The notice comes before the friend update, and the same order holds when Dan leaves.
  EXPECT_EQ(heard[0].payload, (Dictionary{{"text", "Dan joined."}, {"level", "system"}}));
  EXPECT_EQ(heard[1].payload, (Dictionary{{"character_name", "Dan"}, {"online", true}}));

  // Dan drops in a fight: he stays as a ghost, offline to his friends, and nobody hears of it
  // until the ghost is removed.
  f.connection_of("Dan")->session->pz_block_pvp_expires_at_ms = Clock::now_ms() + 60'000;
  dan.disconnect();
  EXPECT_TRUE(only(ann.drain(), {P::SYSTEM_MESSAGE, P::FRIEND_STATUS_UPDATE}).empty());
  std::optional<EnvelopeClient::Message> listed = ann.request(P::FRIEND_LIST_REQUEST, {});
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->type, P::FRIEND_LIST_UPDATE);
  // The session still exists as a ghost, so "online" here follows the connection and not the
  // presence in the world.
  EXPECT_EQ(listed->payload,
            (Dictionary{{"friends", Array{Dictionary{{"name", "Dan"}, {"online", false}}}}}));

  // One millisecond past the 60,000 set above, so the block has expired when the next frame looks
  // at it.
  Clock::advance_both_ms(60'001);
  f.frame(0.1);
  heard = only(ann.drain(), {P::SYSTEM_MESSAGE, P::FRIEND_STATUS_UPDATE});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].payload, (Dictionary{{"text", "Dan left."}, {"level", "system"}}));
  EXPECT_EQ(heard[1].payload, (Dictionary{{"character_name", "Dan"}, {"online", false}}));
}

TEST_F(SocialRequestsTest, AFriendListComesBackAtTheNextSignIn) {
  // Bob is stored but never signs in, which is why the list at the end shows him as offline.
  f.token_for("acc_bob", "Bob");
  {
    EnvelopeClient ann = f.signed_in("acc_ann", "Ann");
    std::optional<EnvelopeClient::Message> r =
        ann.request(P::FRIEND_ADD_REQUEST, Dictionary{{"character_name", "bob"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->payload, (Dictionary{{"ok", true}}));
    // Leaves before the store is read and before the same account signs in again.
    ann.disconnect();
  }
  // The store keeps plain names in their stored spelling; "online" is not saved but worked out
  // when the list is sent.
  EXPECT_EQ(PersistenceService::load_player_friends("Ann").value, (Array{"Bob"}));
  EnvelopeClient again = f.signed_in("acc_ann", "Ann");
  std::optional<EnvelopeClient::Message> listed = again.request(P::FRIEND_LIST_REQUEST, {});
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->payload,
            (Dictionary{{"friends", Array{Dictionary{{"name", "Bob"}, {"online", false}}}}}));
}

} // namespace
} // namespace kasdor
