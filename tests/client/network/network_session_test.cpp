// The session over a scripted transport: its frame-counted waits, every outcome of signing in,
// logout, the quit guard and the forced reconnect.

#include "client/network/network_session.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/headless_client.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using Status = ClientTransport::Status;
using testing::FakeNetwork;
using testing::FakeWire;
using testing::HeadlessClient;

// The private spawn of "Alda", as the game server sends it.
Dictionary private_spawn() {
  // Apart from the stats, the values differ from the defaults a missing field falls back to, such
  // as gold 30 against 0 and map "subsolo_1" against "overworld", so a field that was not taken
  // over shows up in a comparison. Each call builds a new record, which lets a test change one key
  // without touching the next spawn it pushes.
  return Dictionary{
      {"character_name", "Alda"},
      {"entity_id", 5},
      {"position", Vector2{48, 80}},
      {"map_id", "subsolo_1"},
      {"items", Array{Dictionary{{"name", "Rope"}}}},
      {"equipment", Dictionary{{"head", nullptr}}},
      {"stats", Dictionary{{"hp", 100.0}}},
      {"skills", Dictionary{{"magic", Dictionary{{"level", 0}}}}},
      {"gold", 30},
      {"bank_gold", 700},
      {"kasdor_coins", 4},
      {"in_guild", true},
      {"guild_abbreviation", "KN"},
      {"guild_shield_color", Color{0.2f, 0.4f, 0.6f, 1.0f}},
      {"is_supporter", true},
      {"supporter_seconds_left", 3600},
      {"active_quests", Array{"rats"}},
      {"stamina", Dictionary{{"stamina_minutes", 2520.0}, {"bonus_stamina_minutes", 60.0}}},
      {"training_seconds", 900},
      {"combat_state", 1},
      {"in_pz", true},
      {"login_protected", true},
      {"pk_mode_enabled", true}};
}

// Pairs one scripted network with one headless client. A test puts server messages on the wire and
// then steps frames, and the session handles them during those frames, so what it does can be
// checked frame by frame.
class NetworkSessionTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests may use c.screen
  // without checking it again.
  void SetUp() override { ASSERT_NE(c.screen, nullptr); }

  NetworkSession& session() { return *c.session; }
  // Needs a link that has already been started. The fake keeps its wires after the session drops
  // the client, so a test can still look at a closed one.
  FakeWire& wire() { return net.last(); }

  // Starts a sign-in as "Alda" and lets the link come up; the auth request has left.
  BoolTask start_sign_in(int timeout_frames = 100) {
    // The name has to be set before the spawn comes in: a spawn counts as the own one when its
    // character_name equals this value, and an empty name matches nothing.
    session().selected_character_name = "Alda";
    // The call runs up to its first wait before it returns, so the wire already exists when the
    // next line looks for it.
    BoolTask attempt = session().connect_and_authenticate("127.0.0.1", 9999, "tok", timeout_frames);
    // Without a wire there is nothing for net.last() to give, hence the check. The new status
    // takes effect at the next poll, so the session first has a link that is still connecting.
    if (!net.wires.empty())
      wire().on_next_poll = Status::CONNECTED;
    // One frame is enough for the session to see the link come up and send its auth_request.
    c.step();
    return attempt;
  }
  // A whole successful sign-in.
  void signed_in() {
    // The attempt is kept in this scope because the helper must return void to be allowed to use
    // ASSERT.
    BoolTask attempt = start_sign_in();
    wire().push(P::AUTH_RESULT, Dictionary{{"ok", true}});
    wire().push(P::SPAWN_PLAYER, private_spawn());
    // Both messages are already queued, the answer ahead of the spawn, so two frames complete the
    // sign-in without getting near the limit of 100.
    c.step(2);
    // A failed ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    ASSERT_TRUE(attempt.done());
    ASSERT_TRUE(attempt.value());
    // Drops the auth_request, so that a later look at sent_types() shows just what the test itself
    // caused, for example a lone "logout_request".
    wire().sent.clear();
  }
  // Pushes the server's answer and gives it one frame to be handled. It sends no request itself,
  // so call try_logout() first.
  void answer_logout(const Dictionary& payload) {
    wire().push(P::LOGOUT_RESULT, payload);
    c.step();
  }

  // Must stay declared before the client: members are built in this order and destroyed in
  // reverse, so the factory is ready when the client takes it and the network outlives the client.
  FakeNetwork net;
  HeadlessClient c{net.factory()};
};

// A coroutine that awaits the session's await_until and notes what came back and when.
Task wait_and_note(NetworkSession& s, std::function<bool()> condition, int max_frames,
                   std::optional<bool>& result, std::uint64_t& at_frame) {
  // The session, result and at_frame are held by reference while the coroutine is suspended, so
  // the caller must keep them alive until the wait is over. The condition is taken by value and
  // moved on. The caller drops the returned Task, and the wait still runs to its end.
  FramesUntil wait = s.await_until(std::move(condition), max_frames);
  bool value = co_await wait;
  result = value;
  // Read after the resumption, so it is the frame in which the coroutine went on; a wait that did
  // not suspend notes the frame it started in.
  at_frame = s.screen()->frame();
}

TEST_F(NetworkSessionTest, AwaitUntilChecksOncePerFrameUpToItsLimit) {
  struct Row {
    const char* name;
    int true_from_frame; // frames after the start at which the condition holds; -1 never
    int max_frames;
    bool expected;
    // Frames between the call and the resumption; 0 means the answer came without any frame going
    // by.
    int frames_passed;
  };
  // The rows sit on the edges of the limit. With max_frames 0 the condition is still looked at
  // once, so a true one gives true. In the last row the condition turns true at frame 7 of 7,
  // which must win over giving up.
  const Row rows[] = {
      {"a condition that holds at once does not wait", 0, 100, true, 0},
      {"max_frames 0 never waits and gives the value", -1, 0, false, 0},
      {"max_frames 0 with a true condition", 0, 0, true, 0},
      {"a condition that turns true on frame 3 resumes then", 3, 100, true, 3},
      {"a condition that never holds gives false after max_frames", -1, 7, false, 7},
      {"true exactly at the last frame still counts", 7, 7, true, 7},
  };
  for (const Row& row : rows) {
    // The rows share one client whose frame counter runs on, so each row measures from its own
    // start.
    std::uint64_t start = c.screen->frame();
    // The start is copied while the rest is captured by reference. With a start of 40 and
    // true_from_frame 3 the condition is false at frame 42 and true from 43 on; -1 is ruled out
    // before the cast to unsigned.
    auto condition = [&, start] {
      return row.true_from_frame >= 0 &&
             c.screen->frame() - start >= static_cast<std::uint64_t>(row.true_from_frame);
    };
    std::optional<bool> result;
    std::uint64_t at = 0;
    wait_and_note(session(), condition, row.max_frames, result, at);
    // Goes two frames past the expected one, so a wait that resumes slightly late still writes its
    // result and the frame check below shows by how much. The expected waits are also over before
    // result and at leave their scope.
    c.step(row.frames_passed + 2);
    ASSERT_TRUE(result.has_value()) << row.name;
    EXPECT_EQ(*result, row.expected) << row.name;
    EXPECT_EQ(at - start, static_cast<std::uint64_t>(row.frames_passed)) << row.name;
  }
}

TEST_F(NetworkSessionTest, ASignInIsTrueOnlyOnceTheOwnSpawnIsStored) {
  // The sign-in is taken here one message at a time, with the attempt checked after each, to show
  // which message completes it.
  BoolTask attempt = start_sign_in();
  EXPECT_EQ(wire().sent_types(), (std::vector<std::string>{"auth_request"}));
  // The world view is attached as soon as the link is up, before the server has answered, so it is
  // ready for whatever follows the answer.
  EXPECT_EQ(c.ports.world_view_attaches, 1);
  // Nothing of the world is drawn before the first floor shows (over the launcher).
  auto* view = dynamic_cast<Visual*>(session().active_world_sync.lock().get());
  // Covers two cases at once: an expired world sync gives a null pointer, and so does a cast to
  // Visual that does not fit. The pointer owns nothing; the view is kept alive elsewhere.
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->visible());
  wire().push(P::AUTH_RESULT, Dictionary{{"ok", true}});
  // Three frames are far below the limit of 100, so the attempt is still waiting and has not timed
  // out.
  c.step(3);
  EXPECT_FALSE(attempt.done()) << "ok alone is not enough";
  // Being online and having finished the attempt are separate: the accepted answer sets the first,
  // while the second still waits for the spawn.
  EXPECT_TRUE(session().is_online());
  // Another player's spawn is not ours.
  Dictionary other = private_spawn();
  // Only the name is changed. The record still has entity_id 5 and all of Alda's other values, so
  // the name alone decides that it is passed over.
  other.set("character_name", "Bert");
  wire().push(P::SPAWN_PLAYER, other);
  c.step(2);
  EXPECT_FALSE(attempt.done());
  wire().push(P::SPAWN_PLAYER, private_spawn());
  c.step(2);
  // Checked before value() is read, because an attempt that is still running has no result yet.
  ASSERT_TRUE(attempt.done());
  EXPECT_TRUE(attempt.value());
  EXPECT_EQ(session().player_entity_id, 5);
  EXPECT_EQ(session().own_character->local_spawn_position, (Vector2{48, 80}));
  EXPECT_EQ(session().own_character->local_spawn_map_id, "subsolo_1");
  EXPECT_EQ(session().own_character->local_spawn_items, (Array{Dictionary{{"name", "Rope"}}}));
  EXPECT_EQ(session().own_character->bank_bank_gold(), 700);
  EXPECT_EQ(session().own_character->local_spawn_guild_shield_color,
            (Color{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_EQ(session().own_character->bonus_stamina_minutes(), 60.0);
  // A direct look at the own character's record shows that the whole spawn was stored by the time
  // the attempt gave true.
  EXPECT_EQ(session().own_character->supporter_seconds_left(), 3600);
  EXPECT_TRUE(session().own_character->pk_mode_enabled());
  EXPECT_TRUE(c.logged("Entering the world..."));
  EXPECT_EQ(session().last_auth_failure_reason, "");
}

TEST_F(NetworkSessionTest, ANewLinkIsHandedToItsListenersBeforeItConnects) {
  std::vector<bool> connected_when_told;
  // The state is read inside the callback, since after the sign-in the link would be connected
  // anyway. The hook is set before signed_in(), which is what makes the link.
  c.on_link_made = [&](NetworkClient& link) {
    connected_when_told.push_back(link.is_connected_to_server());
  };
  signed_in();
  // The single entry shows two things: the listener was told once, and the link was not yet
  // connected at that moment.
  EXPECT_EQ(connected_when_told, (std::vector<bool>{false}));
  // The same link signing in again is no new link.
  session().connect_and_authenticate("127.0.0.1", 9999, "tok", 10);
  // The session still has its connected client and signs in over it again, so the count of
  // announced links stays at 1.
  c.step();
  EXPECT_EQ(connected_when_told.size(), 1u);
}

TEST_F(NetworkSessionTest, SpawnValuesOfTheWrongTypeTakeTheirDefaults) {
  // The name, the entity id and the items have their proper types; the other values do not. A bad
  // value costs its own field alone and does not make the session reject the spawn.
  Dictionary spawn{{"character_name", "Alda"},
                   {"entity_id", 9},
                   {"items", Array{}},
                   {"position", "here"},
                   {"gold", "lots"},
                   {"map_id", 12},
                   {"guild_shield_color", Vector2{1, 1}},
                   {"stamina", 5},
                   {"in_pz", 1}};
  session().selected_character_name = "Alda";
  // Called directly, without a wire or a sign-in, as adopting a spawn needs nothing but the
  // selected name.
  EXPECT_TRUE(session().adopt_own_spawn(spawn));
  EXPECT_EQ(session().player_entity_id, 9);
  EXPECT_EQ(session().own_character->local_spawn_position, Vector2{});
  EXPECT_EQ(session().own_character->bank_gold(), 0);
  // The number 12 is not turned into the text "12"; the map falls back to "overworld".
  EXPECT_EQ(session().own_character->local_spawn_map_id, "overworld");
  EXPECT_EQ(session().own_character->local_spawn_guild_shield_color, Color{});
  EXPECT_EQ(session().own_character->stamina_minutes(), 0.0);
  // The integer 1 does not count as true: a flag has to arrive as a bool.
  EXPECT_FALSE(session().own_character->in_pz());
}

TEST_F(NetworkSessionTest, AFloorBroadcastOfTheOwnSpawnMovesOnlyTheIdAndPosition) {
  session().selected_character_name = "Alda";
  // The private spawn comes first, so there is a filled record that the shorter broadcast could
  // damage.
  ASSERT_TRUE(session().adopt_own_spawn(private_spawn()));
  int spawned = 0;
  // Connected after the first spawn was adopted, so the count covers the broadcast alone.
  session().local_player_spawned.connect([&] { ++spawned; });
  // The result is true because the spawn is the own one, although no local_player_spawned goes out
  // for it.
  EXPECT_TRUE(session().adopt_own_spawn(
      Dictionary{{"character_name", "Alda"}, {"entity_id", 6}, {"position", Vector2{1, 2}}}));
  EXPECT_EQ(session().player_entity_id, 6);
  EXPECT_EQ(session().own_character->local_spawn_position, (Vector2{1, 2}));
  // The broadcast has no gold, and the 30 stays. A private spawn without a gold value would have
  // set it to 0, so the two kinds must not be handled alike.
  EXPECT_EQ(session().own_character->bank_gold(), 30);
  EXPECT_EQ(spawned, 0);
  // Both names are empty and therefore equal, yet the spawn is refused; otherwise a session
  // without a character would adopt a nameless entity.
  session().selected_character_name = "";
  EXPECT_FALSE(session().adopt_own_spawn(Dictionary{{"character_name", ""}, {"entity_id", 1}}));
}

TEST_F(NetworkSessionTest, ARefusedSignInKeepsTheConnectedClientAndTellsWhy) {
  BoolTask attempt = start_sign_in();
  wire().push(P::AUTH_RESULT, Dictionary{{"ok", false},
                                         {"reason", "character_already_logged_in"},
                                         {"character_name", "Bert"}});
  // The refusal ends the attempt within a frame; there is no spawn to wait for.
  c.step();
  ASSERT_TRUE(attempt.done());
  EXPECT_FALSE(attempt.value());
  EXPECT_EQ(session().last_auth_failure_reason, "character_already_logged_in");
  EXPECT_EQ(session().last_auth_failure_character, "Bert");
  // The link survives a refusal, unlike a missing spawn, so the next sign-in can go over the same
  // client.
  ASSERT_TRUE(session().client);
  EXPECT_TRUE(session().client->is_connected_to_server());
  EXPECT_FALSE(session().is_online());
  EXPECT_FALSE(session().active_world_sync.expired());
}

TEST_F(NetworkSessionTest, ARefusalWithValuesOfTheWrongTypeIsStillARefusal) {
  BoolTask attempt = start_sign_in();
  // The text "yes" does not count as an accepted sign-in. The numbers are not converted to text
  // either, so reason and character stay empty.
  wire().push(P::AUTH_RESULT, Dictionary{{"ok", "yes"}, {"reason", 3}, {"character_name", 4}});
  c.step();
  ASSERT_TRUE(attempt.done());
  EXPECT_FALSE(attempt.value());
  EXPECT_FALSE(session().is_online());
  EXPECT_EQ(session().last_auth_failure_reason, "");
  EXPECT_EQ(session().last_auth_failure_character, "");
}

TEST_F(NetworkSessionTest, NoSpawnAfterAnAcceptedSignInTearsTheSessionDown) {
  // Set up before the attempt, so the line written at the time-out is captured.
  ScopedLogCapture errors;
  BoolTask attempt = start_sign_in(10);
  wire().push(P::AUTH_RESULT, Dictionary{{"ok", true}});
  // Twelve frames go past the limit of 10 given above, so the wait for the spawn has run out.
  c.step(12);
  ASSERT_TRUE(attempt.done());
  EXPECT_FALSE(attempt.value());
  EXPECT_EQ(session().last_auth_failure_reason, "spawn_timeout");
  // The number in the line is the frame limit handed to connect_and_authenticate, here 10.
  EXPECT_TRUE(errors.contains(
      "[HealthMonitor] auth ok mas SPAWN_PLAYER não processado em 10 frames -- derrubando a "
      "sessão pra recomeçar limpo"));
  EXPECT_TRUE(c.logged("Failed to enter the world -- trying again..."));
  // From here on the contrast to a refusal: the server counts the character as signed in, so the
  // client, the world sync and the puppets all go and the next attempt starts on a new link.
  EXPECT_FALSE(session().client);
  EXPECT_TRUE(session().active_world_sync.expired());
  EXPECT_FALSE(session().is_online());
  EXPECT_EQ(c.ports.puppet_clears, 1);
  EXPECT_TRUE(wire().closed);
}

TEST_F(NetworkSessionTest, NoConnectionWithinTheFramesKeepsTheAttemptGoing) {
  session().selected_character_name = "Alda";
  // No status is scripted for the wire, so the link stays in its connecting state for the whole
  // wait.
  BoolTask attempt = session().connect_and_authenticate("127.0.0.1", 9999, "tok", 20);
  c.step(25);
  ASSERT_TRUE(attempt.done());
  EXPECT_FALSE(attempt.value());
  // An empty reason tells this case from "spawn_timeout": the server never gave an answer.
  EXPECT_EQ(session().last_auth_failure_reason, "");
  ASSERT_TRUE(session().client);
  // The peer is kept, so a slow link may still come up after the attempt has returned false.
  EXPECT_TRUE(session().client->has_peer());
  EXPECT_EQ(c.ports.world_views_made, 0);
  // When the attempt later fails, the forced reconnect brings the launcher back.
  wire().status = Status::DISCONNECTED;
  // The attempt is long over, so it is the session's own handling of a lost link that acts here.
  // It carries the selected name over into pending_reconnect_character.
  c.step();
  EXPECT_EQ(c.ports.launchers_built, 1);
  EXPECT_EQ(session().pending_reconnect_character, "Alda");
}

TEST_F(NetworkSessionTest, APeerThatCannotBeCreatedEndsInOneLauncherWithTheCharacterMarked) {
  // Has to be set before the connect call, which is where the transport is started.
  net.start_fails = true;
  session().selected_character_name = "Alda";
  BoolTask attempt = session().connect_and_authenticate("127.0.0.1", 9999, "tok");
  // Done without a single step: the failure ends the attempt inside the call.
  ASSERT_TRUE(attempt.done());
  EXPECT_FALSE(attempt.value());
  EXPECT_TRUE(c.logged("Server unavailable."));
  EXPECT_EQ(session().last_auth_failure_reason, "");
  EXPECT_EQ(c.ports.world_views_made, 0);
  // The launcher comes with the frames, not with the call. Three of them also leave room for a
  // second reconnect, which would push the count above 1.
  c.step(3);
  EXPECT_EQ(c.ports.launchers_built, 1);
  EXPECT_EQ(c.current_scene_name(), "Launcher");
  EXPECT_EQ(session().pending_reconnect_character, "Alda");
  EXPECT_TRUE(c.logged("Connection lost -- returning to character selection..."));
}

TEST_F(NetworkSessionTest, ALinkLostWhileWaitingForTheAnswerEndsTheAttemptUntouched) {
  BoolTask attempt = start_sign_in();
  wire().status = Status::DISCONNECTED;
  // The same frame ends the waiting attempt and brings up the launcher, so the loss is handled
  // once for both.
  c.step();
  ASSERT_TRUE(attempt.done());
  EXPECT_FALSE(attempt.value());
  EXPECT_EQ(session().last_auth_failure_reason, "") << "not a time-out";
  EXPECT_EQ(c.ports.launchers_built, 1);
  EXPECT_EQ(session().pending_reconnect_character, "Alda");
}

TEST_F(NetworkSessionTest, EveryCloseResetsTheIdentityAndKeepsTheSpawnFields) {
  signed_in();
  // The identity belongs to the session and is reset, with -1 standing for no entity. The own
  // character's record is left as it was.
  session().close_session();
  EXPECT_EQ(session().selected_character_name, "");
  EXPECT_EQ(session().player_entity_id, -1);
  EXPECT_FALSE(session().is_online());
  EXPECT_EQ(session().own_character->bank_gold(), 30);
  EXPECT_EQ(session().own_character->local_spawn_map_id, "subsolo_1");
}

TEST_F(NetworkSessionTest, LogoutOutcomes) {
  struct Row {
    const char* name;
    // Sent in this order, with frames in between, so a later answer meets the state the earlier
    // one left.
    std::vector<std::pair<std::string_view, Dictionary>> answers;
    bool lose_link;
    int launchers;
    bool online_after;
    // The complete list of notices in order, so an unexpected extra one fails the row too.
    std::vector<std::string> notices;
    std::string log_line;
  };
  // A false ok has two meanings. With the reason "pending_logout" it starts the countdown, and the
  // session stays online until logout_ready arrives; with another reason, or none, the logout is
  // simply blocked.
  const Row rows[] = {
      {"in a protection zone the launcher comes at once",
       {{P::LOGOUT_RESULT, {{"ok", true}}}},
       false,
       1,
       false,
       {},
       "Logging out."},
      {"outside one the countdown ends at logout_ready",
       {{P::LOGOUT_RESULT, {{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}}},
        {P::LOGOUT_READY, {}}},
       false,
       1,
       false,
       {"Logging out in 10s..."},
       "Logging out in 10s (outside a protected zone)..."},
      {"a missing delay counts as 10 seconds",
       {{P::LOGOUT_RESULT, {{"ok", false}, {"reason", "pending_logout"}}}},
       false,
       0,
       true,
       {"Logging out in 10s..."},
       "Logging out in 10s (outside a protected zone)..."},
      {"damage cancels the countdown",
       {{P::LOGOUT_RESULT, {{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}}},
        {P::LOGOUT_CANCELLED, {}}},
       false,
       0,
       true,
       {"Logging out in 10s...", "Logout cancelled!"},
       "Logout cancelled -- you took damage."},
      {"a blocked logout says why",
       {{P::LOGOUT_RESULT, {{"ok", false}, {"reason", "pz_block_pvp"}}}},
       false,
       0,
       true,
       {},
       "Logout blocked: pz_block_pvp"},
      {"a blocked logout without a reason",
       {{P::LOGOUT_RESULT, {{"ok", false}}}},
       false,
       0,
       true,
       {},
       "Logout blocked: unknown"},
      {"a link lost during the countdown marks no character",
       {{P::LOGOUT_RESULT, {{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}}}},
       true,
       1,
       false,
       {"Logging out in 10s..."},
       "Connection dropped during logout -- session already ended."},
  };
  for (const Row& row : rows) {
    // Each row gets its own network and client, since counters, notices and log would otherwise
    // carry over. The network is declared first so that it outlives the client.
    FakeNetwork rnet;
    HeadlessClient rc(rnet.factory());
    rc.add_player_scene();
    NetworkSession& s = *rc.session;
    s.selected_character_name = "Alda";
    BoolTask attempt = s.connect_and_authenticate("127.0.0.1", 9999, "tok");
    rnet.last().on_next_poll = Status::CONNECTED;
    rc.step();
    rnet.last().push(P::AUTH_RESULT, Dictionary{{"ok", true}});
    rnet.last().push(P::SPAWN_PLAYER, private_spawn());
    rc.step(2);
    ASSERT_TRUE(attempt.value()) << row.name;
    rnet.last().sent.clear();

    s.try_logout();
    // Checked without a step in between: the request leaves during try_logout() itself.
    EXPECT_EQ(rnet.last().sent_types(), (std::vector<std::string>{"logout_request"})) << row.name;
    for (const auto& [type, payload] : row.answers) {
      rnet.last().push(type, payload);
      // Stepping after each answer makes sure the countdown has begun before logout_ready or
      // logout_cancelled arrives.
      rc.step(2);
    }
    // The link goes after the answers, so it is lost while the countdown is already running.
    if (row.lose_link) {
      rnet.last().status = Status::DISCONNECTED;
      rc.step(2);
    }
    EXPECT_EQ(rc.ports.launchers_built, row.launchers) << row.name;
    EXPECT_EQ(s.is_online(), row.online_after) << row.name;
    EXPECT_EQ(rc.ports.notices, row.notices) << row.name;
    EXPECT_TRUE(rc.logged(row.log_line)) << row.name;
    // Empty in all rows, also where the link is lost: the player asked to leave, so the character
    // must not be marked for re-entry.
    EXPECT_EQ(s.pending_reconnect_character, "") << row.name;
  }
}

TEST_F(NetworkSessionTest, ASecondLogoutPressDuringTheCountdownStillEndsAtTheFirstReady) {
  signed_in();
  session().try_logout();
  answer_logout({{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}});
  // The second press is not swallowed: it sends another request and gets another pending answer.
  session().try_logout();
  answer_logout({{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}});
  EXPECT_EQ(wire().sent_types(), (std::vector<std::string>{"logout_request", "logout_request"}));
  wire().push(P::LOGOUT_READY, Dictionary{});
  c.step(2);
  // Two pending answers but one logout_ready, and so one launcher and one map reset; a second
  // countdown must not end the session twice.
  EXPECT_EQ(c.ports.launchers_built, 1);
  EXPECT_EQ(c.ports.map_resets, 1);
  EXPECT_FALSE(session().deliberate_logout_pending());
}

TEST_F(NetworkSessionTest, ALinkLostInPlayMarksTheCharacterForReEntry) {
  signed_in();
  // No logout was asked for, which is the difference to the lost link in LogoutOutcomes: here the
  // character is marked.
  wire().status = Status::DISCONNECTED;
  c.step();
  EXPECT_EQ(c.ports.launchers_built, 1);
  EXPECT_EQ(session().pending_reconnect_character, "Alda");
  EXPECT_EQ(c.ports.map_resets, 1);
  EXPECT_FALSE(session().client);
}

TEST_F(NetworkSessionTest, ForceReconnectWithoutAClientDoesNothingAndAStallWritesItsLine) {
  // The session has no client yet, so there is nothing to reconnect and no launcher may appear.
  session().force_reconnect("server_disconnected");
  c.step();
  EXPECT_EQ(c.ports.launchers_built, 0);
  signed_in();
  ScopedLogCapture errors;
  // Two calls before the next frame stand for two causes reported together; they must end in a
  // single launcher.
  session().force_reconnect("stall");
  session().force_reconnect("stall");
  c.step();
  EXPECT_TRUE(errors.contains("[HealthMonitor] force_reconnect: stall"));
  EXPECT_EQ(c.ports.launchers_built, 1);
}

TEST_F(NetworkSessionTest, TheQuitGuard) {
  struct Row {
    const char* name;
    bool online;
    // Without a value the server sends nothing, as in the offline row, which has no wire to send
    // on.
    std::optional<Dictionary> answer;
    int quits;
    std::string log_line;
    std::vector<std::string> notices;
  };
  // The answer to a closing window is read differently from the one to a logout. Here
  // "pending_logout" keeps the window open and starts no countdown, so the notices hold the
  // refusal alone and no "Logging out in 10s...".
  const Row rows[] = {
      {"offline quits at once", false, std::nullopt, 1, "", {}},
      {"online in a protection zone quits",
       true,
       Dictionary{{"ok", true}},
       1,
       "Requesting logout before closing...",
       {}},
      {"online outside one stays open",
       true,
       Dictionary{{"ok", false}, {"reason", "pending_logout"}, {"delay_sec", 10.0}},
       0,
       "Cannot close now: you are not in a protected zone.",
       {"You can't leave now -- you're in PvP combat!"}},
      {"online in combat stays open",
       true,
       Dictionary{{"ok", false}, {"reason", "pz_block_pvp"}},
       0,
       "Cannot close now: pz_block_pvp",
       {"You can't leave now -- you're in PvP combat!"}},
  };
  for (const Row& row : rows) {
    FakeNetwork rnet;
    HeadlessClient rc(rnet.factory());
    rc.add_player_scene();
    NetworkSession& s = *rc.session;
    // The offline row skips the sign-in, so rnet.last() must not be touched for it.
    if (row.online) {
      s.selected_character_name = "Alda";
      BoolTask attempt = s.connect_and_authenticate("127.0.0.1", 9999, "tok");
      rnet.last().on_next_poll = Status::CONNECTED;
      rc.step();
      rnet.last().push(P::AUTH_RESULT, Dictionary{{"ok", true}});
      rnet.last().push(P::SPAWN_PLAYER, private_spawn());
      rc.step(2);
      ASSERT_TRUE(attempt.value());
    }
    s.on_window_close_request();
    if (row.answer) {
      rnet.last().push(P::LOGOUT_RESULT, *row.answer);
      rc.step(2);
    }
    EXPECT_EQ(rc.quits, row.quits) << row.name;
    if (!row.log_line.empty()) {
      EXPECT_TRUE(rc.logged(row.log_line)) << row.name;
    }
    EXPECT_EQ(rc.ports.notices, row.notices) << row.name;
    // An accepted logout leads to quitting here and not to the launcher, unlike the same answer
    // after try_logout().
    EXPECT_EQ(rc.ports.launchers_built, 0) << row.name;
  }
}

TEST_F(NetworkSessionTest, TheWindowCloseRequestReachesTheGuardInsteadOfQuitting) {
  // SDL's event queue belongs to the whole process, so the event pushed here is met by the
  // client's next frame.
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  SDL_PumpEvents();
  c.step();
  EXPECT_EQ(c.quits, 1) << "offline: the guard quits through its own hook";
}

TEST_F(NetworkSessionTest, TheLogoutKeyAndMobileFocusLossAskToLogOut) {
  signed_in();
  // Removes the bindings already there, so the test depends on the F10 set here and not on a
  // default key.
  c.screen->input_map().clear_bindings("logout");
  c.screen->input_map().bind_key("logout", SDLK_F10);
  c.screen->press_key(SDLK_F10);
  c.step();
  EXPECT_EQ(wire().sent_types(), (std::vector<std::string>{"logout_request"}));
  wire().sent.clear();
  // The flag can be set at run time, which lets one run cover both the desktop and the mobile
  // case.
  session().is_mobile = false;
  session().on_focus_lost();
  EXPECT_TRUE(wire().sent.empty()) << "a desktop keeps playing";
  session().is_mobile = true;
  session().on_focus_lost();
  EXPECT_EQ(wire().sent_types(), (std::vector<std::string>{"logout_request"}));
}

TEST_F(NetworkSessionTest, TheConnectionLogGoesToStandardOutputAndToTheLauncher) {
  ::testing::internal::CaptureStdout();
  session().log_message("Connected to world.");
  // Ends the capture before the checks, so a failure message still reaches the real output. The
  // prefix and the line break belong to standard output; the launcher gets the bare text.
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[Network] Connected to world.\n");
  EXPECT_EQ(c.log, (std::vector<std::string>{"Connected to world."}));
}

} // namespace
} // namespace kasdor
