// From registration at the login server to walking in the world and back, over real ENet.

#include <gtest/gtest.h>

#include "server/network/login_server.hpp"
#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

// Two servers in one process share the store that the game fixture opens, and the token is what
// carries the character from one to the other. The fixture therefore has to come before the login
// server.
TEST(MainRoad, RegisterSelectEnterWalkLeaveAndComeBack) {
  GameServerFixture game;
  ASSERT_TRUE(game.started);
  LoginServer login;
  ASSERT_TRUE(login.start(0, "127.0.0.1"));
  // Pumps the login server only; the game world stands still while the launcher waits for its
  // replies.
  EnvelopeClient launcher([&] { login.poll(); });
  ASSERT_TRUE(launcher.connect(login.port()));

  const Dictionary creds{{"username", "walker"}, {"password", "secret123"}};
  ASSERT_EQ(launcher.request(P::REGISTER_REQUEST, creds)->payload, (Dictionary{{"ok", true}}));
  // No vocation is given, and the login reply then lists it as 0. The name is again sent in lower
  // case and comes back capitalised.
  Dictionary create = creds;
  create.set("character_name", "alda");
  ASSERT_EQ(launcher.request(P::CREATE_CHARACTER_REQUEST, create)->payload,
            (Dictionary{{"ok", true}}));
  auto listed = launcher.request(P::LOGIN_REQUEST, creds);
  ASSERT_EQ(listed->payload.get("characters"),
            Variant(Array{Dictionary{{"name", "Alda"}, {"level", 1}, {"vocation", 0}}}));
  Dictionary select = creds;
  select.set("character_name", "Alda");
  auto selected = launcher.request(P::SELECT_CHARACTER_REQUEST, select);
  ASSERT_TRUE(selected->payload.get("ok").to_bool());

  // A neighbour 160 units away sees Alda; a third player 640 units away does not.
  EnvelopeClient near = game.signed_in("acc_near", "Nearby", tile_centre(5, 0));
  // A tile is 32 units wide, so 5 tiles make 160 units and 20 tiles make 640. Both players enter
  // before Alda, so that her first snapshot shows who is in view.
  EnvelopeClient far = game.signed_in("acc_far", "Faraway", tile_centre(20, 0));

  EnvelopeClient alda = game.client();
  alda.send(P::AUTH_REQUEST, Dictionary{{"token", selected->payload.get("token")}});
  // Read one by one because the order matters: the sign-in result, then her own spawn, then the
  // snapshot of the others.
  auto auth = alda.next();
  auto spawn = alda.next();
  auto snapshot = alda.next();
  ASSERT_TRUE(auth && spawn && snapshot);
  EXPECT_EQ(auth->type, P::AUTH_RESULT);
  EXPECT_EQ(auth->payload, (Dictionary{{"ok", true}}));
  EXPECT_EQ(spawn->type, P::SPAWN_PLAYER);
  EXPECT_EQ(spawn->payload.get("character_name"), Variant("Alda"));
  EXPECT_EQ(spawn->payload.get("position"), Variant(tile_centre(0, 0)));
  EXPECT_EQ(spawn->payload.get("map_id"), Variant("overworld"));
  // Kept to pick her messages out of what the neighbour receives, and to compare with the id of
  // her second entry.
  const std::int64_t alda_id = spawn->payload.get("entity_id").to_int();
  EXPECT_EQ(snapshot->type, P::WORLD_SNAPSHOT);
  const Array& seen = snapshot->payload.get("players").as_array();
  // Only the neighbour is listed: neither the far player nor Alda herself.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].as_dictionary().get("character_name"), Variant("Nearby"));
  // Then, at the end of the frame: history, its own arrival notice, the hunt-helper state.
  std::vector<std::string> after;
  for (const auto& m : alda.drain())
    after.push_back(m.type);
  EXPECT_EQ(after, (std::vector<std::string>{"chat_history", "system_message", "hunt_helper_update",
                                             "spawn_player"}));

  auto moved =
      alda.request(P::MOVE_REQUEST, Dictionary{{"target_position", tile_centre(2, 0)}, {"seq", 0}});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->type, P::MOVE_RESULT);
  // The reply accepts the walk but does not finish it: the position is still the starting tile,
  // and seq comes back as it was sent.
  EXPECT_EQ(moved->payload,
            (Dictionary{{"ok", true}, {"position", tile_centre(0, 0)}, {"seq", 0}}));
  // 40 frames of 0.1 s give the two-tile walk 4 s. The clock moves by the same 100 ms as the
  // simulation, so that the two agree.
  for (int i = 0; i < 40; ++i) {
    Clock::advance_both_ms(100);
    game.frame(0.1);
  }
  std::vector<Vector2> near_saw;
  // The queue also holds messages from before the walk, so both the type and the entity id are
  // checked.
  for (const auto& m : near.drain()) {
    if (m.type == P::ENTITY_MOVED && m.payload.get("entity_id").to_int() == alda_id) {
      near_saw.push_back(m.payload.get("position").as_vector2());
    }
  }
  // One message for each tile entered, in order. Comparing the whole list also rules out repeated
  // steps and any movement past the target.
  EXPECT_EQ(near_saw, (std::vector<Vector2>{tile_centre(1, 0), tile_centre(2, 0)}));
  for (const auto& m : far.drain()) {
    EXPECT_NE(m.type, P::ENTITY_MOVED) << "a player 640 units away saw a step";
  }

  alda.disconnect();
  bool despawned = false;
  bool left_notice = false;
  // The flags are gathered over all messages, so the despawn and the notice may come in either
  // order with others between them.
  for (const auto& m : near.drain()) {
    despawned |= m.type == P::DESPAWN_ENTITY && m.payload.get("entity_id").to_int() == alda_id;
    left_notice |= m.type == P::SYSTEM_MESSAGE && m.payload.get("text") == Variant("Alda left.");
  }
  EXPECT_TRUE(despawned);
  EXPECT_TRUE(left_notice);
  // Read from the store rather than from a message: leaving has saved the tile she walked to, not
  // the one she entered on.
  EXPECT_EQ(PersistenceService::load_player_location("Alda").value,
            (Dictionary{{"map_id", "overworld"}, {"position", tile_centre(2, 0)}}));

  // Next time the character comes back where it left.
  auto again = launcher.request(P::SELECT_CHARACTER_REQUEST, select);
  EnvelopeClient back = game.client();
  back.send(P::AUTH_REQUEST, Dictionary{{"token", again->payload.get("token")}});
  // Skips the messages before the spawn, such as the sign-in result.
  auto back_spawn = back.next_of(P::SPAWN_PLAYER);
  ASSERT_TRUE(back_spawn);
  EXPECT_EQ(back_spawn->payload.get("position"), Variant(tile_centre(2, 0)));
  EXPECT_NE(back_spawn->payload.get("entity_id").to_int(), alda_id); // a new id at each entry
}

} // namespace
} // namespace kasdor
