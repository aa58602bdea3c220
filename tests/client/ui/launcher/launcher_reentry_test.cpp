// The launcher's re-entry after a logout or a lost link, on scripted wires and frame time: the
// resume with the kept login, the two 5-second retries and when they stop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/network/login_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "engine/label.hpp"
#include "tests/support/launcher_fixture.hpp"

namespace kasdor {
namespace {

using testing::FakeWire;
using testing::LauncherTest;
using testing::summary;

constexpr int FIVE_SECONDS = 300; // frames at 60 a second

class LauncherReentryTest : public LauncherTest {
protected:
  // Deliberately empty: the launcher decides on a resume when it starts, so each test has to fill
  // the session first and then build the launcher through start or make.
  void SetUp() override {}

  // A fresh launcher after a drop (a pending character) or a logout (none).
  void start(const std::string& pending, const std::string& password = "secret-pass",
             const std::string& token = "", const std::string& address = "") {
    // The callback fills the session's kept login, so the launcher finds it there when it starts.
    make(960, 540, {}, [&](NetworkSession& s) {
      s.logged_in_username = "arin_player";
      s.logged_in_password = password;
      s.logged_in_session_token = token;
      s.logged_in_server_address = address;
      s.pending_reconnect_character = pending;
    });
    // Connected only after make has returned, so loading steps shown during the start are not in
    // the list. Tests read those from the launcher itself.
    launcher->loading_shown.connect([this](double percent, const std::string& text) {
      steps.push_back(std::to_string(static_cast<int>(percent)) + " " + text);
    });
  }
  // The newest login link comes up.
  void link_up() {
    // wires.back() is the most recent link; after a start the ping is wire 0 and the resume wire
    // 1. The new state is taken over at the next poll, hence the frames that follow.
    wires.back()->on_next_poll = FakeWire::Status::CONNECTED;
    screen->step_frames(3);
  }
  // Answers on the newest link. The summaries take name, level and vocation, so these two are
  // listed as "Arin Vale (Lvl 3 Archer)" and "Other One (Lvl 1 Knight)". Without a reason the key
  // is left out altogether.
  void answer_login(bool ok, const char* reason = nullptr) {
    Dictionary reply;
    reply.set("ok", ok);
    if (ok)
      reply.set("characters", Array{summary("Arin Vale", 3, 1), summary("Other One", 1, 0)});
    if (reason != nullptr)
      reply.set("reason", reason);
    wires.back()->push("login_result", reply);
    screen->step_frames(2);
  }
  void answer_selection(const Dictionary& reply) {
    wires.back()->push("select_character_result", reply);
    screen->step_frames(2);
  }
  // Every request of one type sent on any login link, in order.
  std::vector<Dictionary> sent(const std::string& type) const {
    std::vector<Dictionary> out;
    for (const auto& w : wires)
      for (const Dictionary& payload : w->sent_payloads(type))
        out.push_back(payload);
    return out;
  }
  // at() throws when there are too few requests, so tests assert the count before they ask for a
  // name.
  std::string selected_name(std::size_t i) const {
    return sent("select_character_request").at(i).get("character_name").to_string();
  }

  std::vector<std::string> steps;
};

// The session is empty, so the ping stays the only link and the launcher waits on its first card.
TEST_F(LauncherReentryTest, WithoutAKeptLoginNothingResumes) {
  make(960, 540);
  screen->step_frames(10);
  EXPECT_EQ(wires.size(), 1u); // the ping's only
  EXPECT_EQ(launcher->current_screen, "main");
}

// The full course of a re-entry: resume, sign-in with the kept password, character card, then a
// selection nobody pressed.
TEST_F(LauncherReentryTest, ALostLinkResumesShowsTheCardThenEntersAfterFiveSeconds) {
  start("Arin Vale");
  EXPECT_TRUE(logged("Launcher: Resuming session for 'arin_player'..."));
  EXPECT_EQ(launcher->current_screen, "loading");
  EXPECT_DOUBLE_EQ(launcher->loading_percent(), 10);
  EXPECT_EQ(launcher->loading_status().text(), "Connection lost -- reconnecting...");
  link_up();
  ASSERT_EQ(sent("login_request").size(), 1u);
  EXPECT_EQ(sent("login_request")[0].get("password"), Variant("secret-pass"));
  answer_login(true);
  EXPECT_EQ(launcher->current_screen, "char");
  EXPECT_TRUE(logged("Trying to reconnect to 'Arin Vale' in 5 seconds..."));
  // These 290 frames and the 2 in answer_login stay below 300, so nothing may be sent yet. The 15
  // below bring the count to 307, past the five seconds.
  screen->step_frames(FIVE_SECONDS - 10);
  EXPECT_TRUE(sent("select_character_request").empty());
  screen->step_frames(15);
  ASSERT_EQ(sent("select_character_request").size(), 1u);
  EXPECT_EQ(selected_name(0), "Arin Vale");
  EXPECT_EQ(steps.back(), "30 Selecting character...");
  EXPECT_EQ(session->pending_reconnect_character, "Arin Vale"); // until it is back in the world
}

TEST_F(LauncherReentryTest, AButtonWithinTheFiveSecondsWins) {
  start("Arin Vale");
  link_up();
  answer_login(true);
  // Gives the new card a frame before its button is looked up.
  screen->step();
  ASSERT_TRUE(driver->click("Other One (Lvl 1 Knight)"));
  screen->step();
  EXPECT_EQ(session->pending_reconnect_character, "");
  // Waits 310 frames, past the moment the automatic entry was due. The count of one shows that the
  // press cancelled it.
  screen->step_frames(FIVE_SECONDS + 10);
  ASSERT_EQ(sent("select_character_request").size(), 1u);
  EXPECT_EQ(selected_name(0), "Other One");
}

TEST_F(LauncherReentryTest, AfterALogoutTheCharacterCardShowsAndNothingIsEntered) {
  start("");
  link_up();
  answer_login(true);
  EXPECT_EQ(launcher->current_screen, "char");
  screen->step_frames(FIVE_SECONDS + 10);
  EXPECT_TRUE(steps.empty()); // no loading card at all
  // The recorded steps begin only after start, so the percentage of 0 also covers the frames run
  // while the launcher was built.
  EXPECT_EQ(launcher->loading_percent(), 0);
  EXPECT_TRUE(sent("select_character_request").empty());
}

TEST_F(LauncherReentryTest, AProviderAccountResumesWithItsTokenAndNoPassword) {
  start("", "", "login-session-token");
  link_up();
  ASSERT_EQ(sent("login_request").size(), 1u);
  // The password field is sent, but empty; the token alone identifies the account.
  EXPECT_EQ(sent("login_request")[0].get("password"), Variant(""));
  EXPECT_EQ(sent("login_request")[0].get("session_token"), Variant("login-session-token"));
  for (const std::string& l : log)
    EXPECT_EQ(l.find("login-session-token"), std::string::npos) << l;
}

TEST_F(LauncherReentryTest, TheKeptLoginGoesBackToTheServerThatAcceptedIt) {
  start("", "secret-pass", "", "10.1.2.3");
  EXPECT_EQ(launcher->current_ip, "10.1.2.3");
  ASSERT_EQ(wires.size(), 2u);
  EXPECT_EQ(wires[0]->host, "10.1.2.3"); // the ping
  EXPECT_EQ(wires[1]->host, "10.1.2.3"); // the resume
  link_up();
  answer_login(true);
  // The address has to survive the new sign-in too, so that the next resume finds it again.
  EXPECT_EQ(session->logged_in_server_address, "10.1.2.3");
}

TEST_F(LauncherReentryTest, NoLinkDuringTheResumeRetriesItEveryFiveSeconds) {
  start("Arin Vale");
  // 65 frames go past the 60 that a link gets to come up.
  screen->step_frames(65); // the link never comes up
  EXPECT_EQ(steps.back(), "10 No connection -- retrying in 5 seconds...");
  EXPECT_TRUE(logged("Waiting for connection -- retrying in 5 seconds..."));
  EXPECT_TRUE(launcher->resume_retry_pending());
  // Counted before the wait, so that the retry can be told by a growing number of links.
  std::size_t links = wires.size();
  screen->step_frames(FIVE_SECONDS);
  EXPECT_FALSE(launcher->resume_retry_pending());
  EXPECT_GT(wires.size(), links); // connecting again
  link_up();
  EXPECT_EQ(sent("login_request").size(), 1u);
}

TEST_F(LauncherReentryTest, NoLoginAnswerWithinSixHundredFramesRetriesTheResume) {
  start("Arin Vale");
  link_up();
  // With the 3 frames of link_up this makes 593, still inside the limit of 600; the 15 that follow
  // make 608.
  screen->step_frames(590);
  EXPECT_FALSE(launcher->resume_retry_pending());
  screen->step_frames(15);
  EXPECT_EQ(steps.back(), "10 No connection -- retrying in 5 seconds...");
  screen->step_frames(FIVE_SECONDS + 5);
  // The same link asks again, but only once the first sign-in has been answered: the server
  // checks one password per connection at a time.
  EXPECT_EQ(sent("login_request").size(), 1u);
  ASSERT_TRUE(launcher->login_client);
  EXPECT_EQ(launcher->login_client->held_request_count(), 1u);
  // The answer to the first sign-in releases the held one, and the count on the wire goes from 1
  // to 2.
  answer_login(true);
  EXPECT_EQ(sent("login_request").size(), 2u);
}

TEST_F(LauncherReentryTest, ALoginRefusedDuringReentryEndsItOnTheSignInCard) {
  start("Arin Vale");
  link_up();
  answer_login(false, "invalid_credentials");
  EXPECT_EQ(launcher->current_screen, "auth");
  EXPECT_EQ(launcher->message_line().text(), "Incorrect username or password.");
  EXPECT_EQ(session->pending_reconnect_character, "");
  // 600 frames, room for two retries, in which neither a sign-in nor a selection may go out.
  screen->step_frames(2 * FIVE_SECONDS);
  EXPECT_EQ(sent("login_request").size(), 1u);
  EXPECT_TRUE(sent("select_character_request").empty());
}

// card decides which line text is compared with. retries stands for two things at once: the
// pending character is kept, and a second selection follows.
struct EndingRefusal {
  const char* name;
  const char* reason;
  const char* card;
  const char* text; // the card's error line, or the loading line
  bool retries;
};

class LauncherReentryRefusalTest : public LauncherReentryTest,
                                   public ::testing::WithParamInterface<EndingRefusal> {};

TEST_P(LauncherReentryRefusalTest, ASelectionRefusalEndsOrRetriesByItsReason) {
  const EndingRefusal& row = GetParam();
  start("Arin Vale");
  link_up();
  answer_login(true);
  // 305 frames, enough for the selection to go out by itself.
  screen->step_frames(FIVE_SECONDS + 5);
  ASSERT_EQ(sent("select_character_request").size(), 1u);
  Dictionary refused;
  refused.set("ok", false);
  refused.set("reason", row.reason);
  answer_selection(refused);
  EXPECT_EQ(launcher->current_screen, row.card);
  // The conversion to std::string makes this compare the characters; two const char pointers would
  // compare addresses.
  if (std::string(row.card) == "char")
    EXPECT_EQ(launcher->char_error_line().text(), row.text);
  else
    EXPECT_EQ(launcher->loading_status().text(), row.text);
  EXPECT_EQ(session->pending_reconnect_character, row.retries ? "Arin Vale" : "");
  // Another 310 frames: a row that retries reaches 2 selections, the others stay at 1.
  screen->step_frames(FIVE_SECONDS + 10);
  EXPECT_EQ(sent("select_character_request").size(), row.retries ? 2u : 1u);
}

// The row's name becomes the end of the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Reasons, LauncherReentryRefusalTest,
    ::testing::Values(
        EndingRefusal{"wrong_login", "invalid_credentials", "char",
                      "Incorrect username or password.", false},
        EndingRefusal{"character_gone", "character_not_found", "char", "Character not found.",
                      false},
        EndingRefusal{"outdated", "client_outdated", "char",
                      "Your client is outdated. Redirecting you to the download page...", false},
        EndingRefusal{"server_busy", "rate_limited", "loading", "Reconnecting in 5 seconds...",
                      true}),
    [](const ::testing::TestParamInfo<EndingRefusal>& i) { return std::string(i.param.name); });

// Enters after the selection: the game link comes up and answers the sign-in.
class LauncherReentryGameTest : public LauncherReentryTest {
protected:
  // Accepts the selection, brings up the newest game link and then always refuses the sign-in
  // there with the given reason. A selection request must already be waiting for its answer.
  void select_and_authenticate(const char* refusal) {
    Dictionary accepted;
    accepted.set("ok", true);
    // Counted up first, so the tokens run handoff-token-1, handoff-token-2 and differ for each
    // selection.
    accepted.set("token", "handoff-token-" + std::to_string(++tokens));
    answer_selection(accepted);
    // back() below needs at least one game link; the accepted selection is what opens it.
    ASSERT_FALSE(game_wires.empty());
    game_wires.back()->on_next_poll = FakeWire::Status::CONNECTED;
    screen->step_frames(3);
    Dictionary refused;
    refused.set("ok", false);
    refused.set("reason", refusal);
    game_wires.back()->push("auth_result", refused);
    screen->step_frames(3);
  }
  int tokens = 0;
};

TEST_F(LauncherReentryGameTest, AGhostInCombatIsRetriedWithAFreshSelectionEachTime) {
  start("Arin Vale");
  link_up();
  answer_login(true);
  screen->step_frames(FIVE_SECONDS + 5);
  ASSERT_EQ(sent("select_character_request").size(), 1u);
  // Each round answers the request that is already out and ends with the next one: attempt 1
  // leaves 2 selections sent, attempt 2 leaves 3.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    select_and_authenticate("character_in_ghost_combat");
    EXPECT_EQ(launcher->loading_status().text(), "In PvP combat -- trying again...");
    EXPECT_EQ(session->pending_reconnect_character, "Arin Vale");
    screen->step_frames(FIVE_SECONDS + 2);
    link_up(); // the login link was closed after the selection: a new one
    EXPECT_EQ(sent("select_character_request").size(), static_cast<std::size_t>(attempt + 1));
  }
  for (const std::string& l : log)
    EXPECT_EQ(l.find("handoff-token"), std::string::npos) << l;
}

TEST_F(LauncherReentryGameTest, TwoRequestsForTheSameCharacterLeadToOneEntry) {
  start("Arin Vale");
  link_up();
  answer_login(true); // asks for a retry of "Arin Vale"
  answer_login(true); // a late second answer asks again
  // 310 frames are enough for both requested retries to have come due, yet a single selection may
  // result.
  screen->step_frames(FIVE_SECONDS + 10);
  EXPECT_EQ(sent("select_character_request").size(), 1u);
}

} // namespace
} // namespace kasdor
