// The client's link against a real all-in-one host on 127.0.0.1: sign-in through the login
// server, entering the game server, refusals, logout in and outside a protection zone, the
// host going away, and what reaches the program's output.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "client/network/network_session.hpp"
#include "platform/clock.hpp"
#include "platform/enet_server.hpp"
#include "platform/log.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/client_host_fixture.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::HeadlessClient;

// Each test gets its own host and a main client, both held by f. Further clients are locals whose
// addresses go into f.others, so the list must be cleared before such a client goes out of scope.
class ClientLinkHostTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(f.started()); }

  // A walkable tile outside every protection zone, the nearest to `near`.
  Vector2 outside_the_zone(Vector2 near) {
    // Searches square rings around the centre, r = 1 to 39, and returns the first fitting tile.
    // The centre itself is not tried. Nearest means the smallest ring; within a ring the lowest
    // dx, then the lowest dy, wins.
    std::shared_ptr<MapInstance> floor = f.host.world()->get_map_instance(World::DEFAULT_FLOOR_ID);
    Vector2i centre = MovementSystem::world_to_tile(near);
    for (int r = 1; r < 40; ++r) {
      for (int dx = -r; dx <= r; ++dx) {
        for (int dy = -r; dy <= r; ++dy) {
          // Keeps only the rim of the square, since the inner tiles were covered by smaller rings.
          // For r = 2, 16 of the 25 offsets remain.
          if (std::max(std::abs(dx), std::abs(dy)) != r)
            continue;
          Vector2i t{centre.x + dx, centre.y + dy};
          if (floor->movement_grid.is_walkable(t) && !floor->is_protection_zone(t))
            return MovementSystem::tile_to_world_center(t);
        }
      }
    }
    // The fatal assertions return without a value and cannot be used in a function that returns
    // one, so the failure is recorded and the search point handed back.
    ADD_FAILURE() << "no tile outside the protection zone";
    return near;
  }

  // A new character signed in and in the world, optionally placed first.
  void enter_as(const std::string& account, const std::string& name,
                std::optional<Vector2> at = std::nullopt) {
    // A failed ASSERT in this helper leaves only the helper; the calling test runs on with a
    // client that is not in the world.
    std::string token = f.hand_off_token(account, "password-" + account, name);
    ASSERT_FALSE(token.empty());
    // The save has to come before the entry, so that the character spawns at the saved place
    // instead of the starting point.
    if (at)
      PersistenceService::save_player_location(name, World::DEFAULT_FLOOR_ID, *at);
    ASSERT_EQ(f.enter(name, token), std::optional<bool>(true));
  }

  // Where a new character starts.
  Vector2 start_position() {
    // Finds the place by signing in a throwaway character on a second client, leaving the main
    // client untouched for the test. The position is copied before the logout, and the launcher's
    // appearance marks the end of that logout. Only then is the probe taken off the list, as it is
    // destroyed on return.
    HeadlessClient probe;
    f.others.push_back(&probe);
    std::string token = f.hand_off_token("acc_probe", "probe-password", "Probe");
    EXPECT_EQ(f.enter("Probe", token, &probe), std::optional<bool>(true))
        << probe.session->last_auth_failure_reason << " token " << token.size();
    Vector2 at = probe.session->own_character->local_spawn_position;
    EXPECT_TRUE(probe.session->own_character->in_pz()) << "a new character starts in the zone";
    probe.session->try_logout();
    f.until([&] { return probe.ports.launchers_built > 0; });
    f.others.clear();
    return at;
  }

  NetworkSession& session() { return *f.client.session; }

  ClientHostFixture f;
};

TEST_F(ClientLinkHostTest, SignInIsTrueOnlyAfterTheOwnSpawnAndStoresTheSpawnFields) {
  std::string token = f.hand_off_token("acc_alda", "pw-alda", "Alda");
  ASSERT_FALSE(token.empty());
  session().selected_character_name = "Alda";
  BoolTask attempt = session().connect_and_authenticate("127.0.0.1", f.game_port(), token);
  ASSERT_TRUE(session().client);
  std::optional<Dictionary> private_spawn;
  // The client object exists only once connect_and_authenticate has been called, so the listener
  // is added here, before any frame is run that could deliver a spawn. Only a spawn that carries
  // "items" is kept, and only the first of those.
  session().client->player_spawned.connect([&](const Dictionary& p) {
    if (p.has("items") && !private_spawn)
      private_spawn = p;
  });
  // Starts at -2 because -1 is the session's value for having no entity. A callback that never ran
  // can thus be told from one that ran before the id was set.
  std::int64_t id_at_result = -2;
  // Reads the id at the moment the result is delivered, which shows that the spawn was stored
  // before the task completed and not merely by the time the test looks.
  attempt.then([&](bool) { id_at_result = session().player_entity_id; });
  ASSERT_TRUE(f.until([&] { return attempt.done(); }));

  EXPECT_TRUE(attempt.value());
  ASSERT_TRUE(private_spawn);
  const Dictionary& p = *private_spawn;
  EXPECT_EQ(id_at_result, p.get("entity_id").as_int());
  EXPECT_TRUE(session().is_online());
  EXPECT_EQ(session().last_auth_failure_reason, "");
  EXPECT_EQ(Variant(session().own_character->local_spawn_position), p.get("position"));
  EXPECT_EQ(Variant(session().own_character->local_spawn_map_id), p.get("map_id"));
  EXPECT_EQ(Variant(session().own_character->local_spawn_items), p.get("items"));
  EXPECT_EQ(Variant(session().own_character->local_spawn_equipment), p.get("equipment"));
  EXPECT_EQ(Variant(session().own_character->local_spawn_stats), p.get("stats"));
  EXPECT_EQ(Variant(session().own_character->local_spawn_skills), p.get("skills"));
  EXPECT_EQ(Variant(session().own_character->bank_gold()), p.get("gold"));
  EXPECT_EQ(Variant(session().own_character->bank_bank_gold()), p.get("bank_gold"));
  EXPECT_EQ(Variant(session().own_character->in_pz()), p.get("in_pz"));
  EXPECT_EQ(Variant(session().own_character->in_login_protect()), p.get("login_protected"));
  EXPECT_EQ(Variant(session().own_character->combat_state()), p.get("combat_state"));
  EXPECT_EQ(Variant(session().own_character->training_seconds()), p.get("training_seconds"));
  // Unlike the other fields, the stamina minutes sit one level deeper, in a dictionary of their
  // own.
  EXPECT_EQ(Variant(session().own_character->stamina_minutes()),
            p.get("stamina").as_dictionary().get("stamina_minutes"));
  EXPECT_EQ(f.client.ports.world_view_attaches, 1);
  EXPECT_TRUE(f.client.logged("Entering the world..."));
}

TEST_F(ClientLinkHostTest, ASecondCharacterOfTheAccountIsRefusedWithTheOnlineOnesName) {
  enter_as("acc_two", "Alda");
  HeadlessClient second;
  f.others.push_back(&second);
  // The login server still hands out a token for the second character. The refusal comes from the
  // game server, on entry.
  std::string token = f.hand_off_token("acc_two", "password-acc_two", "Bert");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(f.enter("Bert", token, &second), std::optional<bool>(false));
  EXPECT_EQ(second.session->last_auth_failure_reason, "character_already_logged_in");
  EXPECT_EQ(second.session->last_auth_failure_character, "Alda");
  ASSERT_TRUE(second.session->client);
  // A refusal leaves the link open: the client is connected but not online, and its world view has
  // already been attached once.
  EXPECT_TRUE(second.session->client->is_connected_to_server());
  EXPECT_FALSE(second.session->is_online());
  EXPECT_EQ(second.ports.world_view_attaches, 1);
  f.others.clear();
}

TEST_F(ClientLinkHostTest, AReusedTokenIsInvalid) {
  std::string token = f.hand_off_token("acc_re", "reuse-password", "Reuse");
  ASSERT_EQ(f.enter("Reuse", token), std::optional<bool>(true))
      << session().last_auth_failure_reason << " token " << token.size();
  HeadlessClient second;
  f.others.push_back(&second);
  // The first client is still in the world with the same character, yet the reason is the token
  // and no character is named. A used token is thus refused before the check for a character
  // already online has its say.
  EXPECT_EQ(f.enter("Reuse", token, &second), std::optional<bool>(false));
  EXPECT_EQ(second.session->last_auth_failure_reason, "invalid_token");
  EXPECT_EQ(second.session->last_auth_failure_character, "");
  f.others.clear();
}

// A retried sign-in on the same client must not leave the refused connection open on the
// server.
TEST_F(ClientLinkHostTest, ARetriedSignInClosesTheEarlierConnectionOnTheServer) {
  int departures = 0;
  // Counts the connections the server sees end. The refused sign-in below does not end its own
  // connection; the next attempt has to do that.
  f.host.game_server()->client_disconnected = [&](int) { ++departures; };
  ASSERT_EQ(f.enter("Nobody", "not-a-token"), std::optional<bool>(false));
  EXPECT_EQ(session().last_auth_failure_reason, "invalid_token");
  // A request still unacknowledged must not hold the goodbye back.
  session().client->send_snapshot_request();
  ASSERT_EQ(f.enter("Nobody", "still-not-a-token"), std::optional<bool>(false));
  EXPECT_TRUE(f.until([&] { return departures == 1; }));
  // Further frames give a surplus disconnect time to arrive. The count must stay at one because
  // the second refused connection is still open.
  f.frames(30);
  EXPECT_EQ(departures, 1);
}

TEST_F(ClientLinkHostTest, LogoutAtTheStartingPointShowsTheLauncherAtOnce) {
  enter_as("acc_home", "Homer");
  ASSERT_TRUE(session().own_character->in_pz());
  f.client.add_player_scene();
  const std::int64_t asked_ms = Clock::now_ms();
  session().try_logout();
  EXPECT_TRUE(f.until([&] { return f.client.ports.launchers_built == 1; }));
  // Measured in real time: the limit of one second is far below the ten seconds of the countdown
  // used outside the zone.
  EXPECT_LT(Clock::now_ms() - asked_ms, 1000) << "at once, not after the countdown";
  EXPECT_EQ(f.client.current_scene_name(), "Launcher");
  EXPECT_FALSE(session().is_online());
  EXPECT_FALSE(session().client);
  EXPECT_EQ(session().selected_character_name, "");
  EXPECT_EQ(session().player_entity_id, -1);
  // A logout that was asked for leaves no character marked for reconnecting, unlike a lost
  // connection.
  EXPECT_EQ(session().pending_reconnect_character, "");
  EXPECT_EQ(f.client.ports.map_resets, 1);
  EXPECT_EQ(f.client.ports.puppet_clears, 1);
  EXPECT_TRUE(f.client.ports.notices.empty());
}

TEST_F(ClientLinkHostTest, LogoutOutsideTheZoneCountsDownAndEndsAtLogoutReady) {
  // The place is worked out before the main client enters, because start_position signs its own
  // probe in and out of the same host.
  Vector2 outside = outside_the_zone(start_position());
  enter_as("acc_far", "Farah", outside);
  ASSERT_FALSE(session().own_character->in_pz());
  f.client.add_player_scene();
  session().try_logout();
  ASSERT_TRUE(f.until([&] { return !f.client.ports.notices.empty(); }));
  EXPECT_EQ(f.client.ports.notices[0], "Logging out in 10s...");
  EXPECT_TRUE(f.client.logged("Logging out in 10s (outside a protected zone)..."));
  EXPECT_TRUE(session().deliberate_logout_pending());
  // The countdown is bracketed in frames, 60 to the second: after 9 s the client must still be in
  // the world, and within the next 2 s the launcher must come.
  f.frames(9 * 60);
  EXPECT_EQ(f.client.ports.launchers_built, 0);
  EXPECT_TRUE(session().is_online());
  EXPECT_TRUE(f.frames_until([&] { return f.client.ports.launchers_built == 1; }, 2 * 60));
  EXPECT_FALSE(session().deliberate_logout_pending());
  EXPECT_EQ(session().pending_reconnect_character, "");
}

TEST_F(ClientLinkHostTest, ClosingTheWindowOutsideTheZoneKeepsTheProgram) {
  Vector2 outside = outside_the_zone(start_position());
  enter_as("acc_close", "Closer", outside);
  f.client.add_player_scene();
  session().on_window_close_request();
  ASSERT_TRUE(f.until([&] { return !f.client.ports.notices.empty(); }));
  EXPECT_EQ(f.client.ports.notices[0], "You can't leave now -- you're in PvP combat!");
  EXPECT_TRUE(f.client.logged("Cannot close now: you are not in a protected zone."));
  // The refusal has already been shown. These frames would let a delayed quit come through before
  // the count is checked.
  f.frames(30);
  EXPECT_EQ(f.client.quits, 0);
  EXPECT_TRUE(session().is_online());
}

TEST_F(ClientLinkHostTest, ClosingTheWindowInTheZoneQuits) {
  enter_as("acc_quit", "Quitter");
  session().on_window_close_request();
  EXPECT_TRUE(f.until([&] { return f.client.quits == 1; }));
}

// The host stops at once (its stop signal): the client notices when ENet gives the link up,
// after its own time-out in real time.
TEST_F(ClientLinkHostTest, TheHostStoppingInPlayBringsOneLauncherWithTheCharacterMarked) {
  enter_as("acc_stop", "Stayer");
  f.stop_host();
  ASSERT_TRUE(f.until([&] { return f.client.ports.launchers_built > 0; }));
  // The wait above ends at the first launcher, so a second one would go unseen without these
  // frames.
  f.frames(60);
  EXPECT_EQ(f.client.ports.launchers_built, 1);
  // The name is kept because the player did not ask to leave; the next test has the same loss
  // during a logout, where it must stay empty.
  EXPECT_EQ(session().pending_reconnect_character, "Stayer");
  EXPECT_TRUE(f.client.logged("Connection lost -- returning to character selection..."));
  EXPECT_FALSE(session().is_online());
}

TEST_F(ClientLinkHostTest, TheHostStoppingDuringACountdownMarksNoCharacter) {
  Vector2 outside = outside_the_zone(start_position());
  enter_as("acc_stop2", "Leaver", outside);
  session().try_logout();
  // The host may stop only once the logout is pending, since that flag is what sets this case
  // apart from an ordinary lost connection.
  ASSERT_TRUE(f.until([&] { return session().deliberate_logout_pending(); }));
  f.stop_host();
  ASSERT_TRUE(f.until([&] { return f.client.ports.launchers_built > 0; }));
  f.frames(5);
  EXPECT_EQ(f.client.ports.launchers_built, 1);
  EXPECT_EQ(session().pending_reconnect_character, "");
  EXPECT_TRUE(f.client.logged("Connection dropped during logout -- session already ended."));
}

// An ENet server that accepts connections and never answers.
TEST(ClientLinkSilentServerTest, NoAuthAnswerTimesOutAfterAHundredFramesAndTheRetryStartsClean) {
  EnetServer silent;
  EnetServer::Options o;
  // Port 0 lets the system choose a free port, which silent.port() then reports.
  o.port = 0;
  o.bind_address = "127.0.0.1";
  ASSERT_EQ(silent.listen(o), 0);
  HeadlessClient c(&ClientHostFixture::waiting_transport);
  NetworkSession& s = *c.session;
  // Steps server and client in turn and returns the number of frames used. It also returns at
  // max_frames with the attempt unfinished, so callers check the task or the count afterwards.
  auto run = [&](int max_frames, BoolTask& attempt) {
    int n = 0;
    while (!attempt.done() && n < max_frames) {
      silent.poll();
      c.step();
      ++n;
    }
    return n;
  };
  ScopedLogCapture errors;
  s.selected_character_name = "Silent";
  BoolTask first = s.connect_and_authenticate("127.0.0.1", silent.port(), "tok");
  // A weak pointer, so that the test itself does not keep the first client alive.
  std::weak_ptr<NetworkClient> first_client = s.client;
  ASSERT_TRUE(s.client);
  run(1000, first);
  ASSERT_TRUE(first.done());
  EXPECT_FALSE(first.value());
  EXPECT_EQ(s.last_auth_failure_reason, "auth_timeout");
  EXPECT_TRUE(errors.contains("[HealthMonitor] AUTH_REQUEST sem resposta em 100 frames"));
  EXPECT_TRUE(c.logged("Server did not respond -- trying again..."));
  // The failed attempt must leave nothing behind: client, world sync and chosen name are all gone
  // before the retry.
  EXPECT_FALSE(s.client);
  EXPECT_TRUE(s.active_world_sync.expired());
  EXPECT_EQ(s.selected_character_name, "");
  EXPECT_EQ(c.ports.puppet_clears, 1);

  BoolTask second = s.connect_and_authenticate("127.0.0.1", silent.port(), "tok");
  ASSERT_TRUE(s.client);
  EXPECT_NE(s.client, first_client.lock());
  // The connection is waited for separately, so that the frames spent on connecting stay out of
  // the count below.
  ASSERT_TRUE(testing::until(
      [&] {
        silent.poll();
        c.step();
      },
      [&] { return s.client->is_connected_to_server(); }));
  // The auth wait counts its hundred frames from the frame the request left in.
  int waited = run(1000, second);
  EXPECT_EQ(waited, 100);
  EXPECT_FALSE(second.value());
  // One view is made and attached for each attempt, so two attempts give two of each.
  EXPECT_EQ(c.ports.world_views_made, 2);
  EXPECT_EQ(c.ports.world_view_attaches, 2);
}

// Nothing secret reaches the program's output: standard output, standard error (both logs,
// the debug level included) and the launcher's connection log.
TEST_F(ClientLinkHostTest, ThePasswordAndTokensReachNoOutput) {
  // The setting is saved and put back after the capture, as it outlives this test.
  bool debug = Log::debug_enabled();
  Log::set_debug_enabled(true);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  std::string token = f.hand_off_token("acc_secret", "correct-horse-42", "Hushed");
  // The result is only stored here and checked later. A fatal assertion at this point would return
  // with the output still captured and the debug level still on.
  std::optional<bool> entered = f.enter("Hushed", token);
  session().try_logout();
  f.frames(10);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  Log::set_debug_enabled(debug);
  // An empty token must stop the test before the search, because an empty string is found in every
  // text.
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(entered, std::optional<bool>(true));
  // These two lines prove that the output was captured and that debug messages were in it. Without
  // them the searches below would also pass on empty text.
  EXPECT_NE(out.find("[Network] Connecting to world..."), std::string::npos) << "captured";
  EXPECT_NE(out.find("LoginClient: Sending LOGIN_REQUEST"), std::string::npos) << "debug on";
  for (const std::string& secret : {std::string("correct-horse-42"), token}) {
    EXPECT_EQ(out.find(secret), std::string::npos);
    EXPECT_EQ(err.find(secret), std::string::npos);
    for (const std::string& line : f.client.log)
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

} // namespace
} // namespace kasdor
