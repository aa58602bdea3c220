// Player fights through a running game server and simulation, over real sockets.

#include <gtest/gtest.h>

#include "tests/server/network/game_server_fixture.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;
using testing::GameServerFixture;

// A missing reply becomes a readable text, so a failed comparison names the cause instead of
// reading an empty optional.
std::string reason(const std::optional<EnvelopeClient::Message>& m) {
  return m ? m->payload.get("reason").to_string() : "<no reply>";
}

// The payload must match in full; a message with the right type but an extra or different field
// does not count.
bool saw(const std::deque<EnvelopeClient::Message>& messages, std::string_view type,
         const Dictionary& payload) {
  for (const auto& m : messages) {
    if (m.type == type && m.payload == payload)
      return true;
  }
  return false;
}

// Sends a request and waits for its reply type, passing over the pushes queued before it.
std::optional<EnvelopeClient::Message> ask(EnvelopeClient& c, std::string_view type,
                                           const Dictionary& payload, std::string_view reply) {
  c.send(type, payload);
  return c.next_of(reply);
}

// Follows one aggressor through a hit, a refused logout, a lost connection and the wait until the
// character may sign in again. The clock is moved by hand, so the end of the block can be checked
// to the millisecond.
TEST(PvpFlow, ADropAfterAPlayerHitLeavesAGhostUntilTheBlockEnds) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient aggressor = f.signed_in("acc_a", "Aggressor", tile_centre(4, 4));
  EnvelopeClient victim = f.signed_in("acc_v", "Victim", tile_centre(5, 4));
  const std::int64_t victim_id = f.connection_of("Victim")->session->entity_id;
  const std::int64_t aggressor_id = f.connection_of("Aggressor")->session->entity_id;

  aggressor.drain();
  auto toggled = ask(aggressor, P::PK_MODE_TOGGLE_REQUEST, Dictionary{}, P::PK_MODE_TOGGLE_RESULT);
  ASSERT_TRUE(toggled);
  EXPECT_EQ(toggled->type, P::PK_MODE_TOGGLE_RESULT);
  EXPECT_EQ(toggled->payload, (Dictionary{{"ok", true}, {"enabled", true}}));

  // Player kill mode is already on, so the refusal comes from the protection that follows a
  // sign-in.
  EXPECT_EQ(reason(ask(aggressor, P::ATTACK_REQUEST, Dictionary{{"target_id", victim_id}},
                       P::ATTACK_RESULT)),
            "login_protect");
  // Moves past the sign-in protection, then runs a tick with the new time before the next attack.
  Clock::advance_both_ms(15'000);
  f.frame(0.1);
  victim.drain();
  // Scripted draws are used in the order they were pushed: first the hit roll, then the damage.
  f.wf.rng->push_int(1); // the hit lands
  f.wf.rng->push_int(7); // for 7
  auto hit =
      ask(aggressor, P::ATTACK_REQUEST, Dictionary{{"target_id", victim_id}}, P::ATTACK_RESULT);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->type, P::ATTACK_RESULT);
  EXPECT_TRUE(hit->payload.get("ok").to_bool());
  EXPECT_GT(hit->payload.get("damage").to_int(), 0);
  // The clock has not moved since the attack, so this is the moment the block is counted from.
  const std::int64_t hit_at = Clock::now_ms();
  f.frame();
  const auto seen = victim.drain();
  EXPECT_TRUE(saw(seen, P::PLAYER_STATE_UPDATE,
                  Dictionary{{"entity_id", aggressor_id}, {"combat_state", 2}}));
  bool pushed = false;
  for (const auto& m : seen)
    pushed |= m.type == P::PVP_ATTACK_RESULT;
  EXPECT_TRUE(pushed);

  auto logout = ask(aggressor, P::LOGOUT_REQUEST, Dictionary{}, P::LOGOUT_RESULT);
  // The block refuses a proper logout, and closing the connection does not get round it: the
  // character stays in the world as a ghost.
  EXPECT_EQ(reason(logout), "pz_block_pvp");
  aggressor.disconnect();
  auto ghost = f.wf.world.find_ghost_connection("Aggressor");
  ASSERT_TRUE(ghost);

  EnvelopeClient again = f.client();
  EXPECT_EQ(reason(again.request(P::AUTH_REQUEST,
                                 Dictionary{{"token", f.token_for("acc_a", "Aggressor")}})),
            "character_in_ghost_combat");
  // The ghost holds the whole account, so another character is refused too, and the reply names
  // the one still in the world.
  auto other = again.request(P::AUTH_REQUEST, Dictionary{{"token", f.token_for("acc_a", "Alt")}});
  EXPECT_EQ(reason(other), "character_already_logged_in");
  EXPECT_EQ(other->payload.get("character_name"), Variant("Aggressor"));

  // The block lasts 60,000 ms from the hit: at 59,999 the ghost is still there, at 60,000 the tick
  // removes it.
  Clock::set_ms(hit_at + 59'999);
  f.frame(0.1);
  EXPECT_TRUE(f.wf.world.find_ghost_connection("Aggressor"));
  Clock::set_ms(hit_at + 60'000);
  f.frame(0.1);
  EXPECT_FALSE(f.wf.world.find_ghost_connection("Aggressor"));
  const auto after = victim.drain();
  EXPECT_TRUE(saw(after, P::DESPAWN_ENTITY, Dictionary{{"entity_id", aggressor_id}}));
  EXPECT_TRUE(
      saw(after, P::SYSTEM_MESSAGE, Dictionary{{"text", "Aggressor left."}, {"level", "system"}}));
  // The mode switched on before the fight has reached the stored record.
  EXPECT_TRUE(PersistenceService::load_player("Aggressor").value->pk_mode_enabled);

  // With the ghost gone, the token request that was refused before now succeeds.
  EnvelopeClient back = f.client();
  auto welcome =
      back.request(P::AUTH_REQUEST, Dictionary{{"token", f.token_for("acc_a", "Aggressor")}});
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(welcome->payload.get("ok").to_bool());
}

// Each case plants a kill history in the store, signs in, and compares the combat state in the
// spawn message with the one after a single tick.
TEST(PvpFlow, TheStoredKillCountGivesTheSkullAtSignInAndALapsedOneClearsOnTheFirstTick) {
  struct Case {
    const char* name;
    std::int64_t count;
    double skull_age; // seconds since the red skull began
    std::int64_t at_sign_in;
    std::int64_t after_a_tick;
  };
  // Nine kills give no skull, ten give state 4 and eleven give state 5. Elder has the same eleven
  // kills, but its skull began 172,800 seconds ago: it still shows 5 at sign-in and falls to 0 on
  // the tick.
  const Case cases[] = {
      {"Nine", 9, 0.0, 0, 0},
      {"Ten", 10, 100.0, 4, 4},
      {"Eleven", 11, 100.0, 5, 5},
      {"Elder", 11, 2 * 86400.0, 5, 0},
  };
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  for (const Case& c : cases) {
    const std::string token = f.token_for(std::string("acc_") + c.name, c.name);
    auto stored = PersistenceService::load_player(c.name).value;
    // The record is changed before the client signs in, so the state at spawn is worked out from
    // stored values.
    stored->pvp_kill_count = c.count;
    stored->pvp_kill_window_started_at = Clock::unix_seconds() - c.skull_age;
    stored->pvp_skull_active_since = Clock::unix_seconds() - c.skull_age;
    PersistenceService::save_player(*stored, c.name);
    EnvelopeClient client = f.client();
    client.send(P::AUTH_REQUEST, Dictionary{{"token", token}});
    auto spawn = client.next_of(P::SPAWN_PLAYER);
    ASSERT_TRUE(spawn) << c.name;
    EXPECT_EQ(spawn->payload.get("combat_state"), Variant(c.at_sign_in)) << c.name;
    // An expired skull is cleared by the tick, not by the sign-in, so the frame must carry
    // simulation time.
    f.frame(0.1);
    EXPECT_EQ(f.connection_of(c.name)->session->entity->combat_state, c.after_a_tick) << c.name;
    client.disconnect();
  }
}

TEST(PvpFlow, ThePortalAnswersUnderErrorResult) {
  GameServerFixture f;
  ASSERT_TRUE(f.started);
  EnvelopeClient c = f.signed_in("acc_t", "Walker", tile_centre(4, 4));
  auto answer = c.request(P::TRAINING_PORTAL_REQUEST, Dictionary{});
  ASSERT_TRUE(answer);
  // The refusal comes under the general error type, so a client cannot wait for a reply type of
  // the portal's own.
  EXPECT_EQ(answer->type, P::ERROR_RESULT);
  EXPECT_EQ(answer->payload, (Dictionary{{"ok", false}, {"reason", "no_training_hours"}}));
}

} // namespace
} // namespace kasdor
