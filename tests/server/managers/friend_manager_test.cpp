/*
 * Calls the FriendManager handlers on a fixture world and compares each reply with what the
 * session holds, what the store holds and which messages were queued. The fixture offers one name
 * of each kind: Ann and Bob are connected on different floors, Cid is a ghost and Zed exists only
 * as a save. Names are matched without regard to case or outer spaces, but lists and replies to a
 * successful lookup use the stored spelling. Queued messages pile up until drained, so a test that
 * counts them first drains what its own setup caused. The cooldown test moves the clock by hand.
 */
#include "server/managers/friend_manager.hpp"

#include <gtest/gtest.h>

#include "server/managers/chat_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;

// Reads the record back from the store, so a change made only in the session's list shows up as a
// difference.
Array stored_friends(const std::string& owner) {
  return PersistenceService::load_player_friends(owner).value;
}

class FriendManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // An add looks the name up among the saved characters. The save alone is therefore enough to
    // make Zed a valid friend, while a name without one is refused as character_not_found.
    for (const char* name : {"Ann", "Bob", "Cid", "Zed"})
      PersistenceService::save_player(PlayerEntity{}, name);
    fx.floor("subsolo_1");
    ann = fx.connect("Ann", tile_centre(0, 0));
    // Bob stands on another floor than Ann, so any test in which the two reach each other also
    // proves that the floor plays no part.
    bob = fx.connect("Bob", tile_centre(0, 0), "subsolo_1");
    cid = fx.add_ghost("Cid", tile_centre(1, 0));
  }

  // The name is a Variant and not a string so that a test can send a value of the wrong type, such
  // as the number 5.
  Dictionary add(ClientConnection& who, Variant name) {
    return FriendManager::handle_add(fx.world, who, Dictionary{{"character_name", name}});
  }
  Dictionary remove(ClientConnection& who, Variant name) {
    return FriendManager::handle_remove(fx.world, who, Dictionary{{"character_name", name}});
  }
  Dictionary pm(ClientConnection& who, Variant target, Variant text) {
    return FriendManager::handle_private_message(
        fx.world, who, Dictionary{{"target_name", target}, {"text", text}});
  }

  WorldFixture fx;
  std::shared_ptr<ClientConnection> ann, bob, cid;
};

TEST_F(FriendManagerTest, AddingStoresTheSavedSpellingAndPushesTheList) {
  // The padded lower-case request must end up as "Bob" in the session, the store and the pushed
  // list alike.
  EXPECT_EQ(add(*ann, "  bob "), (Dictionary{{"ok", true}}));
  EXPECT_EQ(ann->session->friends, (std::vector<std::string>{"Bob"}));
  EXPECT_EQ(stored_friends("Ann"), (Array{"Bob"}));
  std::vector<SentMessage> out = fx.drain_for(ann->peer_id);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, P::FRIEND_LIST_UPDATE);
  EXPECT_EQ(out[0].payload,
            (Dictionary{{"friends", Array{Dictionary{{"name", "Bob"}, {"online", true}}}}}));

  // An offline character and a ghost are listed offline.
  EXPECT_EQ(add(*ann, "zed"), (Dictionary{{"ok", true}}));
  EXPECT_EQ(add(*ann, "CID"), (Dictionary{{"ok", true}}));
  // The list keeps the order in which friends were added. It is not sorted by name, nor are online
  // friends moved to the front.
  EXPECT_EQ(FriendManager::handle_list(fx.world, *ann, {}),
            (Dictionary{{"friends", Array{Dictionary{{"name", "Bob"}, {"online", true}},
                                          Dictionary{{"name", "Zed"}, {"online", false}},
                                          Dictionary{{"name", "Cid"}, {"online", false}}}}}));
  EXPECT_EQ(stored_friends("Ann"), (Array{"Bob", "Zed", "Cid"}));
}

TEST_F(FriendManagerTest, ANameIsFoundInWhateverCaseItWasStored) {
  PersistenceService::save_player(PlayerEntity{}, "McKay");
  // This name starts with a small letter, so a lookup that merely capitalised the request would
  // miss it. The search has to compare without case against the stored names.
  PersistenceService::save_player(PlayerEntity{}, "van Dyke");
  EXPECT_EQ(add(*ann, "mckay"), (Dictionary{{"ok", true}}));
  EXPECT_EQ(add(*ann, "MCKAY").get("reason"), Variant("already_friends"));
  EXPECT_EQ(add(*ann, "Van dyke"), (Dictionary{{"ok", true}}));
  EXPECT_EQ(ann->session->friends, (std::vector<std::string>{"McKay", "van Dyke"}));
}

TEST_F(FriendManagerTest, RefusedAddsAndRemovesChangeNothing) {
  ASSERT_EQ(add(*ann, "Bob").get("ok"), Variant(true));
  // Takes away the list push of the successful add. Left in the queue, it would fail the check for
  // silence in the first case below.
  fx.drain();
  struct Case {
    const char* what;
    bool removing;
    Variant name;
    const char* reason;
  };
  // The cases share one world, which works because none of them may change anything: each starts
  // from the list holding just Bob. An empty name has its own reason when adding, but when
  // removing it is simply a name that is not on the list.
  const Case cases[] = {
      {"an empty name", false, "   ", "empty_name"},
      {"a name of the wrong type", false, 5, "empty_name"},
      {"a name no character has", false, "Nobody", "character_not_found"},
      {"a name that only starts like one", false, "Bo", "character_not_found"},
      {"the own name in another case", false, "aNN", "cannot_add_self"},
      {"a friend in another case", false, "BOB", "already_friends"},
      {"a name not on the list", true, "Zed", "not_a_friend"},
      {"an empty name to remove", true, "", "not_a_friend"},
  };
  for (const Case& c : cases) {
    Dictionary r = c.removing ? remove(*ann, c.name) : add(*ann, c.name);
    EXPECT_EQ(r, (Dictionary{{"ok", false}, {"reason", c.reason}})) << c.what;
    EXPECT_EQ(ann->session->friends, (std::vector<std::string>{"Bob"})) << c.what;
    EXPECT_EQ(stored_friends("Ann"), (Array{"Bob"})) << c.what;
    EXPECT_TRUE(fx.drain().empty()) << c.what;
  }
}

TEST_F(FriendManagerTest, RemovingIgnoresCaseAndSavesAtOnce) {
  ASSERT_EQ(add(*ann, "Bob").get("ok"), Variant(true));
  fx.drain();
  EXPECT_EQ(remove(*ann, " BOB"), (Dictionary{{"ok", true}}));
  EXPECT_TRUE(ann->session->friends.empty());
  // The store must hold the empty list right after the request, without waiting for a later save
  // of the character.
  EXPECT_EQ(stored_friends("Ann"), Array{});
  std::vector<SentMessage> out = fx.drain_for(ann->peer_id, P::FRIEND_LIST_UPDATE);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].payload, (Dictionary{{"friends", Array{}}}));
}

TEST_F(FriendManagerTest, AListTheStoreCannotKeepIsNotChanged) {
  // No record can be keyed by this name: the save fails, and the list must say so.
  auto odd = fx.connect("../odd", tile_centre(2, 0));
  EXPECT_EQ(add(*odd, "Bob"), (Dictionary{{"ok", false}, {"reason", "storage_error"}}));
  EXPECT_TRUE(odd->session->friends.empty());
  // The list is filled by hand because an add can never succeed for this name. The failing remove
  // must then leave Bob in place.
  odd->session->friends = {"Bob"};
  EXPECT_EQ(remove(*odd, "Bob"), (Dictionary{{"ok", false}, {"reason", "storage_error"}}));
  EXPECT_EQ(odd->session->friends, (std::vector<std::string>{"Bob"}));
  EXPECT_TRUE(fx.drain_for(odd->peer_id).empty());
}

TEST_F(FriendManagerTest, StatusPushesGoOnlyToListsThatHoldTheName) {
  auto dan = fx.connect("Dan", tile_centre(3, 0));
  auto eve = fx.connect("Eve", tile_centre(4, 0));
  // The lists are set directly in the sessions, which is where the notification looks. Dan's "BOB"
  // must match "Bob", while Eve's "Bobby" must not, so the whole name is compared without case.
  ann->session->friends = {"Zed", "Bob"};
  dan->session->friends = {"BOB"};
  eve->session->friends = {"Bobby"};
  cid->session->friends = {"Bob"}; // a ghost hears nothing
  bob->session->friends = {"Ann"};

  FriendManager::notify_status_change(fx.world, "Bob", false);
  std::vector<SentMessage> out = fx.drain();
  std::vector<int> peers;
  for (const SentMessage& m : out) {
    EXPECT_EQ(m.type, P::FRIEND_STATUS_UPDATE);
    EXPECT_EQ(m.payload, (Dictionary{{"character_name", "Bob"}, {"online", false}}));
    peers.push_back(m.peer_id);
  }
  // The comparison includes the order of the pushes, Ann before Dan. Bob gets none about himself,
  // although he has a friend on his list.
  EXPECT_EQ(peers, (std::vector<int>{ann->peer_id, dan->peer_id}));
}

TEST_F(FriendManagerTest, APrivateMessageGivesTheWriterTheFirstOfTwoCopies) {
  // Friendship and floors do not matter; the name is matched in any case and trimmed.
  EXPECT_EQ(pm(*ann, "  bOB ", " hi\tthere "), (Dictionary{{"ok", true}}));
  std::vector<SentMessage> out = fx.drain();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].peer_id, ann->peer_id);
  EXPECT_EQ(out[0].type, P::PRIVATE_MESSAGE);
  // The tab inside the text is dropped and not turned into a space, so " hi\tthere " arrives as
  // "hithere". The field other_name is the partner as the receiver sees it: Bob in Ann's copy, Ann
  // in Bob's.
  EXPECT_EQ(out[0].payload,
            (Dictionary{{"sender_name", "Ann"}, {"other_name", "Bob"}, {"text", "hithere"}}));
  EXPECT_EQ(out[1].peer_id, bob->peer_id);
  EXPECT_EQ(out[1].payload,
            (Dictionary{{"sender_name", "Ann"}, {"other_name", "Ann"}, {"text", "hithere"}}));
  // A private message must not enter the chat history that the world keeps.
  EXPECT_TRUE(fx.world.chat_history.empty());
}

TEST_F(FriendManagerTest, RefusedPrivateMessagesNameTheTargetAndStartNoCooldown) {
  struct Case {
    const char* what;
    Variant target;
    Variant text;
    const char* reason;
    const char* target_name;
  };
  // One character over the limit; the last line of this test sends 255 and is accepted.
  const std::string too_long(256, 'x');
  const Case cases[] = {
      {"an empty target", "  ", "hi", "empty_target", ""},
      {"a target of the wrong type", 12, "hi", "empty_target", ""},
      {"spaces only", "Bob", "   ", "empty_message", "Bob"},
      {"no text", "Bob", Variant(), "empty_message", "Bob"},
      {"256 characters", "Bob", too_long, "message_too_long", "Bob"},
      {"nobody of that name", " Nobody ", "hi", "target_offline", "Nobody"},
      {"a ghost", "Cid", "hi", "target_offline", "Cid"},
      {"a stored character that is not here", "Zed", "hi", "target_offline", "Zed"},
      {"the writer in another case", "ANN", "hi", "cannot_message_self", "ANN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pm(*ann, c.target, c.text),
              (Dictionary{{"ok", false}, {"reason", c.reason}, {"target_name", c.target_name}}))
        << c.what;
    // The value must still be 0 after each refusal. That is also why the valid message after the
    // loop goes through without moving the clock.
    EXPECT_EQ(ann->session->next_chat_ready_ms, 0) << c.what;
    EXPECT_TRUE(fx.drain().empty()) << c.what;
  }
  EXPECT_EQ(pm(*ann, "Bob", std::string(255, 'x')), (Dictionary{{"ok", true}}));
}

TEST_F(FriendManagerTest, PrivateMessagesShareTheChatCooldown) {
  ASSERT_EQ(
      ChatManager::handle_chat_message(fx.world, *ann, Dictionary{{"text", "hello"}}).get("ok"),
      Variant(true));
  fx.drain();
  // One millisecond before the cooldown of the chat line ends, the private message is still
  // refused; the single millisecond added below lets it pass.
  Clock::advance_ms(ChatManager::CHAT_COOLDOWN_MS - 1);
  EXPECT_EQ(pm(*ann, "Bob", "hi"),
            (Dictionary{{"ok", false}, {"reason", "rate_limited"}, {"target_name", "Bob"}}));
  EXPECT_TRUE(fx.drain().empty()) << "no warning for a private message";

  Clock::advance_ms(1);
  ASSERT_EQ(pm(*ann, "Bob", "hi"), (Dictionary{{"ok", true}}));
  // The same limit in the other direction: the private message started a new cooldown, and now the
  // chat line is the one refused.
  Clock::advance_ms(ChatManager::CHAT_COOLDOWN_MS - 1);
  EXPECT_EQ(
      ChatManager::handle_chat_message(fx.world, *ann, Dictionary{{"text", "again"}}).get("reason"),
      Variant("rate_limited"));
}

} // namespace
} // namespace kasdor
