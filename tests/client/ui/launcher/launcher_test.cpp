/*
 * Drives the launcher by clicks, typed text and counted frames over fake wires, then checks its
 * cards, message lines, log and the login kept in the session. The first wire is the server ping;
 * a sign-in opens another, on which the tests push the server's answers by hand. Pushed answers
 * and changes of link state take effect only as frames are stepped, so checks come after a few
 * frames. Later tests follow the path further, to a pressed character, the game link and a floor
 * switch that fails or never ends. Tests without the fixture build and free their own nodes.
 */
#include "client/ui/launcher/launcher.hpp"

#include <SDL2/SDL_keycode.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/network/google_auth_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/launcher/friendly_reasons.hpp"
#include "client/ui/launcher/launcher_world_port.hpp"
#include "engine/label.hpp"
#include "engine/modal_dialog.hpp"
#include "engine/option_list.hpp"
#include "engine/panel.hpp"
#include "engine/text_field.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/launcher_driver.hpp"
#include "tests/support/launcher_fixture.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

using testing::FakeClientTransport;
using testing::FakeWire;
using testing::LauncherDriver;
using testing::LauncherTest;
using testing::summary;

TEST_F(LauncherTest, StartsOnTheMainCardAndPings) {
  EXPECT_EQ(launcher->current_screen, "main");
  EXPECT_TRUE(launcher->card("main")->visible());
  EXPECT_FALSE(launcher->card("auth")->visible());
  EXPECT_FALSE(launcher->address_field().visible());
  EXPECT_TRUE(logged("Launcher: Ready. Select Offline or enter Host IP to Connect."));
  EXPECT_EQ(launcher->server_status(), "checking");
  EXPECT_EQ(launcher->status_text().text(), "Checking...");
  // The launcher opens this link by itself, before anything is clicked.
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0]->host, "127.0.0.1");
  EXPECT_EQ(wires[0]->port, Launcher::PORT_LOGIN);
  // Takes effect at the next poll, so the status is still "checking" until the frames below have
  // run.
  wires[0]->on_next_poll = FakeWire::Status::CONNECTED;
  screen->step_frames(4);
  EXPECT_EQ(launcher->server_status(), "online");
  EXPECT_EQ(launcher->status_text().text(), "Server on");
  // The ping link is given up once it has served its purpose; a sign-in opens a link of its own.
  EXPECT_TRUE(wires[0]->closed);
  EXPECT_EQ(launcher->status_bar().text(), "Connection ID: Offline | Entity ID: -1 | Entities: 0");
}

TEST_F(LauncherTest, PingThatNeverConnectsIsOfflineAfterSixtyFrames) {
  // 55 frames stay under the limit of 60, and the 10 that follow bring it to 65.
  screen->step_frames(55);
  EXPECT_EQ(launcher->server_status(), "checking");
  screen->step_frames(10);
  EXPECT_EQ(launcher->server_status(), "offline");
  EXPECT_EQ(launcher->status_text().text(), "Disconnected");
}

TEST_F(LauncherTest, BlankFieldsSendNothingAndMakeNoLink) {
  ASSERT_TRUE(driver->click("CONNECT"));
  EXPECT_EQ(launcher->current_screen, "auth");
  // Three spaces count as blank, since the name is trimmed before it is checked.
  driver->type_into(launcher->username_field(), "   ");
  ASSERT_TRUE(driver->click("Login"));
  EXPECT_EQ(launcher->message_line().text(), "Fill in username and password.");
  EXPECT_EQ(launcher->message_line().font_color(), Launcher::ERROR_COLOR);
  // Create Account makes the same check. Neither button may even create the login client, so the
  // number of wires stays at one.
  ASSERT_TRUE(driver->click("Create Account"));
  EXPECT_FALSE(launcher->login_client);
  EXPECT_EQ(wires.size(), 1u); // only the ping's
}

TEST_F(LauncherTest, ALoginLinkThatNeverConnectsTimesOutAfterSixtyFrames) {
  ASSERT_TRUE(driver->click("CONNECT"));
  // Lets the ping run into its own 60-frame limit first, so that it cannot be confused with the
  // sign-in's.
  screen->step_frames(70); // the ping is over
  driver->type_into(launcher->username_field(), "arin_player");
  driver->type_into(launcher->password_field(), "secret-pass");
  ASSERT_TRUE(driver->click("Login"));
  screen->step();
  ASSERT_TRUE(launcher->login_client);
  // With the single step before it this makes 51 frames, still within the limit of 60. The 15 that
  // follow make 66, when the sentence has to be there.
  screen->step_frames(50);
  EXPECT_EQ(launcher->message_line().text(), "");
  screen->step_frames(15);
  EXPECT_EQ(launcher->message_line().text(), "Connection timed out. Check the server IP.");
  EXPECT_TRUE(logged("Auth Error: Connection timed out."));
}

TEST_F(LauncherTest, PasswordLoginKeepsTrimmedCredentialsAndListsCharacters) {
  ASSERT_TRUE(driver->click("CONNECT"));
  Dictionary reply;
  reply.set("ok", true);
  reply.set("username", "arin_player");
  // The last two summaries are damaged: a missing level and a level given as text both become 1,
  // and vocation 9 or none at all becomes Knight.
  reply.set("characters", Array{summary("Arin Vale", 1, 2), summary("Old Hand", Variant(), 9),
                                summary("Text Level", "seven", Variant())});
  // Typed with blanks around it; the launcher and the session must both keep "arin_player".
  driver->type_into(launcher->username_field(), "  arin_player ");
  sign_in_with(reply);
  EXPECT_EQ(launcher->current_screen, "char");
  EXPECT_EQ(launcher->auth_username, "arin_player");
  EXPECT_EQ(session->logged_in_username, "arin_player");
  EXPECT_EQ(session->logged_in_password, "secret-pass");
  // A password sign-in leaves the token empty, so a later resume uses the password.
  EXPECT_EQ(session->logged_in_session_token, "");
  EXPECT_TRUE(logged("Login SUCCESS. Retrieved 3 characters."));
  screen->step();
  EXPECT_EQ(driver->character_entries(),
            (std::vector<std::string>{"Arin Vale (Lvl 1 Healer)", "Old Hand (Lvl 1 Knight)",
                                      "Text Level (Lvl 1 Knight)"}));
  shoot("launcher_char.png");
}

// The accent buttons are drawn with rounded corners in every state; the others stay square.
TEST_F(LauncherTest, AccentButtonsHaveRoundedCorners) {
  ASSERT_TRUE(driver->click("CONNECT"));
  screen->step();
  Button* login = driver->button("Login");
  Button* create = driver->button("Create Account");
  ASSERT_NE(login, nullptr);
  ASSERT_NE(create, nullptr);
  // The radius belongs to each state's style, so a single state left out would make the corners
  // jump under the mouse.
  for (Button::State st : {Button::State::NORMAL, Button::State::HOVER, Button::State::PRESSED}) {
    EXPECT_EQ(login->style(st).corner_radius, Launcher::ACCENT_CORNER_RADIUS);
    EXPECT_EQ(create->style(st).corner_radius, 0.0f);
  }
  // Fixes the value itself; the comparisons above would follow the constant wherever it went.
  EXPECT_EQ(Launcher::ACCENT_CORNER_RADIUS, 4.0f);
}

// The vocation drop-down closes on Escape and on a press outside without changing the choice,
// and the character card's buttons take clicks again.
TEST_F(LauncherTest, TheVocationListClosesOnEscapeOrAPressOutside) {
  Dictionary reply;
  reply.set("ok", true);
  reply.set("characters", Array{});
  ASSERT_TRUE(driver->click("CONNECT"));
  sign_in_with(reply);
  OptionList& vocations = launcher->vocation_list();
  // The two ways to close the list. The point (2, 2) lies in the window's corner, outside the
  // list.
  const std::vector<std::function<void()>> closers = {
      [&] { screen->press_key(SDLK_ESCAPE); },
      [&] {
        screen->click({2, 2});
      },
  };
  for (std::size_t i = 0; i < closers.size(); ++i) {
    screen->step();
    driver->click_at(vocations);
    ASSERT_TRUE(vocations.popup_open()) << i;
    // The list has to be open at this point, which the assertion before it ensures; otherwise a
    // closer that does nothing would pass as well.
    closers[i]();
    EXPECT_FALSE(vocations.popup_open()) << i;
    EXPECT_EQ(vocations.selected(), 0) << i;
    // Without this the second round would find the error line that the first one left in the log.
    log.clear();
    // The name is blank, so the press only writes an error. That line proves that the click
    // reached the button and was not swallowed by the list.
    ASSERT_TRUE(driver->click("Create")) << i;
    EXPECT_TRUE(logged("Char Error: Name cannot be empty.")) << i;
  }
}

// Fields of the wrong type are treated as missing: text in place of the list gives no characters,
// and the number 42 gives no token, so the password is kept. With no username in the reply, the
// typed one is used.
TEST_F(LauncherTest, HostileLoginRepliesGiveDefaults) {
  Dictionary reply;
  reply.set("ok", true);
  reply.set("characters", "not a list");
  reply.set("session_token", 42);
  ASSERT_TRUE(driver->click("CONNECT"));
  sign_in_with(reply);
  EXPECT_EQ(launcher->current_screen, "char");
  EXPECT_TRUE(launcher->characters_list.empty());
  EXPECT_EQ(launcher->auth_username, "arin_player");
  EXPECT_EQ(launcher->auth_password, "secret-pass");
  screen->step();
  EXPECT_EQ(driver->character_entries(),
            (std::vector<std::string>{"label:No characters yet.\nCreate one below."}));
  shoot("launcher_char_empty.png");
}

// Counterpart to the reply with a numeric token: a real token empties the password in the launcher
// and in the session, so only one of the two is kept for a resume.
TEST_F(LauncherTest, AProviderTokenReplacesTheKeptPassword) {
  Dictionary reply;
  reply.set("ok", true);
  reply.set("session_token", "login-session-token");
  reply.set("characters", Array{});
  ASSERT_TRUE(driver->click("CONNECT"));
  sign_in_with(reply);
  EXPECT_EQ(launcher->auth_password, "");
  EXPECT_EQ(session->logged_in_password, "");
  EXPECT_EQ(session->logged_in_session_token, "login-session-token");
}

TEST_F(LauncherTest, OutdatedAnswersOpenTheDownloadPageOnce) {
  Dictionary outdated;
  outdated.set("ok", false);
  outdated.set("reason", "client_outdated");
  outdated.set("latest_version", "1.2.0");
  outdated.set("download_url", "https://example.org/download");
  ASSERT_TRUE(driver->click("CONNECT"));
  sign_in_with(outdated);
  EXPECT_EQ(launcher->current_screen, "auth");
  EXPECT_EQ(launcher->message_line().text(),
            "Your client is outdated. Redirecting you to the download page...");
  EXPECT_TRUE(logged("Client outdated! Latest version is 1.2.0."));
  // A second outdated answer, pushed without a new request. The page must not open again.
  wires.back()->push("login_result", outdated);
  screen->step_frames(2);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/download"}));

  // Calls the handler directly. With neither version nor address it still reports the answer as
  // handled and logs "?" for the version.
  Dictionary no_url;
  no_url.set("reason", "client_outdated");
  EXPECT_TRUE(launcher->_handle_outdated_client(no_url));
  EXPECT_TRUE(logged("Client outdated! Latest version is ?."));
  Dictionary other;
  // False tells the caller that the refusal is an ordinary one which it has to show itself.
  other.set("reason", "invalid_credentials");
  EXPECT_FALSE(launcher->_handle_outdated_client(other));
}

TEST_F(LauncherTest, CreateWithABlankNameOnlyLogs) {
  Dictionary reply;
  reply.set("ok", true);
  reply.set("characters", Array{});
  ASSERT_TRUE(driver->click("CONNECT"));
  sign_in_with(reply);
  // Counted before the press; an unchanged count afterwards shows that the blank name never
  // reached the wire.
  std::size_t sent = wires.back()->sent.size();
  driver->type_into(launcher->new_name_field(), "  ");
  ASSERT_TRUE(driver->click("Create"));
  screen->step();
  EXPECT_TRUE(logged("Char Error: Name cannot be empty."));
  EXPECT_EQ(wires.back()->sent.size(), sent);
  EXPECT_EQ(launcher->char_error_line().text(), "");

  // Pushed without a request, to see how a refusal is logged. This code has no sentence of its
  // own, so it appears as it came.
  Dictionary limit;
  limit.set("ok", false);
  limit.set("reason", "character_limit_reached");
  wires.back()->push("create_character_result", limit);
  screen->step_frames(2);
  EXPECT_TRUE(logged("Char Create FAILED: character_limit_reached"));
}

// Signed in with one character and its button pressed: the selection request is on the wire.
class LauncherSelectTest : public LauncherTest {
protected:
  // Extends the base SetUp, which builds the launcher, by a sign-in. Level 3 and vocation 1 are
  // what give the button its text "Arin Vale (Lvl 3 Archer)".
  void SetUp() override {
    LauncherTest::SetUp();
    Dictionary reply;
    reply.set("ok", true);
    reply.set("characters", Array{summary("Arin Vale", 3, 1)});
    ASSERT_TRUE(driver->click("CONNECT"));
    sign_in_with(reply);
  }
  void press_character() {
    ASSERT_TRUE(driver->click("Arin Vale (Lvl 3 Archer)"));
    // The request goes out with this frame; an answer pushed earlier would come before its
    // question.
    screen->step();
  }
  void answer_selection(const Dictionary& reply) {
    wires.back()->push("select_character_result", reply);
    screen->step_frames(2);
  }
};

TEST_F(LauncherSelectTest, ARefusedSelectionShowsTheCharacterCard) {
  // Set before the press, to show that choosing by hand ends a pending re-entry.
  session->pending_reconnect_character = "Arin Vale";
  press_character();
  EXPECT_EQ(session->pending_reconnect_character, ""); // the button clears it
  EXPECT_EQ(session->selected_character_name, "Arin Vale");
  EXPECT_EQ(launcher->current_screen, "loading");
  EXPECT_DOUBLE_EQ(launcher->loading_percent(), 30);
  EXPECT_EQ(wires.back()->sent_types().back(), "select_character_request");
  Dictionary refused;
  refused.set("ok", false);
  refused.set("reason", "character_not_found");
  answer_selection(refused);
  EXPECT_TRUE(logged("Char Select FAILED: character_not_found"));
  EXPECT_EQ(launcher->current_screen, "char");
  // The refusal is in the log only. With no pending character, the card returns without a
  // sentence.
  EXPECT_EQ(launcher->char_error_line().text(), "");
}

TEST_F(LauncherSelectTest, AnOutdatedSelectionClearsThePendingCharacter) {
  press_character();
  // Has to come after the press, since the press clears this field.
  session->pending_reconnect_character = "Arin Vale"; // as a re-entry would have it
  Dictionary outdated;
  outdated.set("ok", false);
  outdated.set("reason", "client_outdated");
  outdated.set("download_url", "file:///etc/passwd");
  answer_selection(outdated);
  EXPECT_EQ(launcher->current_screen, "char");
  EXPECT_EQ(launcher->char_error_line().text(),
            "Your client is outdated. Redirecting you to the download page...");
  // An outdated client cannot succeed by trying again, so the pending character is dropped and no
  // retry follows.
  EXPECT_EQ(session->pending_reconnect_character, "");
  // The launcher passes the address on as it came. Judging it is left to the opener, as the last
  // check shows for the system browser.
  EXPECT_EQ(opened, (std::vector<std::string>{"file:///etc/passwd"}));
  // What the launcher opens by default takes web addresses only.
  EXPECT_FALSE(GoogleAuthClient::open_in_system_browser("file:///etc/passwd"));
}

TEST_F(LauncherSelectTest, ARefusalOfThePendingCharacterKeepsTheLoadingCard) {
  press_character();
  // A pending character turns the same refusal into a retry: the loading card stays at the
  // selection's 30 percent in place of a return to the character card.
  session->pending_reconnect_character = "Arin Vale";
  Dictionary refused;
  // No reason is set, so the log line falls back to "unknown".
  refused.set("ok", false);
  answer_selection(refused);
  EXPECT_TRUE(logged("Char Select FAILED: unknown"));
  EXPECT_EQ(launcher->current_screen, "loading");
  EXPECT_DOUBLE_EQ(launcher->loading_percent(), 30);
  EXPECT_EQ(launcher->loading_status().text(), "Reconnecting in 5 seconds...");
}

TEST_F(LauncherTest, ProviderSignInWithoutConfigurationSaysSo) {
  ASSERT_TRUE(driver->click("CONNECT"));
  ASSERT_TRUE(driver->click("Login with Google"));
  EXPECT_EQ(launcher->message_line().text(), "Google login is not configured in this client.");
  // The configuration is checked before a link is made, so no login client comes into being.
  EXPECT_FALSE(launcher->login_client);
}

// A provider sign-in whose every loopback port is taken reports it on the sign-in card.
TEST(LauncherProvider, NoFreeLoopbackPortIsReported) {
  int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(taken, 0);
  // The zeroed structure leaves the port at 0, which lets the system choose a free one.
  // getsockname below then reads back which it was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Keeps the port occupied until the socket is closed at the end of the test.
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);

  Screen::Options so;
  auto screen = Screen::create(so);
  ASSERT_NE(screen, nullptr);
  auto session = std::make_shared<NetworkSession>();
  std::vector<std::string> log;
  session->log_emitted.connect([&](const std::string& m) { log.push_back(m); });
  screen->root().add_child(session);
  auto wire = std::make_shared<FakeWire>();
  Launcher::Options o;
  // All links of this launcher share one wire, the ping's and the sign-in's alike, so a single
  // state change reaches whichever of them polls next.
  o.make_transport = [wire]() -> std::unique_ptr<ClientTransport> {
    return std::make_unique<FakeClientTransport>(wire);
  };
  // With id and secret set, the sign-in gets past the "not configured" answer and on to the ports.
  o.google.CLIENT_ID = "client-id";
  o.google.CLIENT_SECRET = "client-secret";
  // The occupied port is the only choice offered, so there is none to fall back on. The socket
  // address holds it in network byte order, hence ntohs.
  o.google_loopback_ports = {ntohs(a.sin_port)};
  auto launcher = std::make_shared<Launcher>(std::move(o));
  screen->change_scene(launcher);
  screen->step();
  LauncherDriver driver(*screen, *launcher);
  ASSERT_TRUE(driver.click("CONNECT"));
  ASSERT_TRUE(driver.click("Login with Google"));
  screen->step();
  wire->on_next_poll = FakeWire::Status::CONNECTED;
  screen->step_frames(4);
  EXPECT_EQ(launcher->message_line().text(),
            "Could not start Google sign-in (no free local port).");
  EXPECT_NE(std::find(log.begin(), log.end(), "Google login FAILED: google_loopback_unavailable"),
            log.end());
  ::close(taken);
  // No fixture cleans up here: both nodes are queued and flushed while the screen still exists.
  launcher->queue_free();
  session->queue_free();
  Node::flush_queued_frees();
}

// One way for the entry to fail after the selection was accepted. pending tells whether the
// launcher goes on trying, which shows as the character's name kept in the session.
struct EntryFailure {
  const char* name;
  const char* reason; // nullptr: no answer at all
  const char* log_line;
  const char* card;
  const char* loading_text; // on the loading card, or the character card's error line
  bool pending;
};

class LauncherEntryTest : public LauncherSelectTest,
                          public ::testing::WithParamInterface<EntryFailure> {};

// Takes each row along the same path up to the open game link and only then lets the answers
// differ.
TEST_P(LauncherEntryTest, AFailedEntryActsByItsReason) {
  const EntryFailure& row = GetParam();
  press_character();
  Dictionary accepted;
  accepted.set("ok", true);
  accepted.set("token", "handoff-token");
  answer_selection(accepted);
  EXPECT_TRUE(logged("Character selected. Entering the world..."));
  EXPECT_TRUE(logged("Launcher: Authenticating session with GameServer..."));
  EXPECT_FALSE(launcher->login_client); // the login link is closed from now on
  ASSERT_EQ(game_wires.size(), 1u);
  game_wires[0]->on_next_poll = FakeWire::Status::CONNECTED;
  screen->step_frames(3);
  if (row.reason != nullptr) {
    Dictionary refused;
    refused.set("ok", false);
    refused.set("reason", row.reason);
    // Sent with every refusal, but only the already-logged-in sentence uses it. It differs from
    // the chosen "Arin Vale", which shows that the name is taken from the reply.
    refused.set("character_name", "Old Hand");
    game_wires[0]->push("auth_result", refused);
    screen->step_frames(3);
  } else {
    // The link is up but silent; these frames are long enough for the sign-in to be given up.
    screen->step_frames(110);
  }
  EXPECT_TRUE(logged(row.log_line)) << row.log_line;
  EXPECT_EQ(launcher->current_screen, row.card);
  // Converted to std::string so that the text is compared and not the addresses of two literals.
  if (std::string(row.card) == "loading") {
    // 55 is the step "Authenticating with server...", so a retry leaves the bar where the entry
    // stopped.
    EXPECT_DOUBLE_EQ(launcher->loading_percent(), 55);
    EXPECT_EQ(launcher->loading_status().text(), row.loading_text);
  } else {
    EXPECT_EQ(launcher->char_error_line().text(), row.loading_text);
  }
  // The press emptied this field, so a name found here was put back by the failed entry itself.
  EXPECT_EQ(session->pending_reconnect_character, row.pending ? "Arin Vale" : "");
  for (const std::string& l : log)
    EXPECT_EQ(l.find("handoff-token"), std::string::npos) << l;
}

// Combat and silence pass with time and are tried again. A character in use or a refused token
// ends the entry, the latter with an empty error line and only the log to tell.
INSTANTIATE_TEST_SUITE_P(
    Reasons, LauncherEntryTest,
    ::testing::Values(EntryFailure{"ghost_combat", "character_in_ghost_combat",
                                   "Your character is still in PvP combat -- trying again...",
                                   "loading", "In PvP combat -- trying again...", true},
                      EntryFailure{"already_logged_in", "character_already_logged_in",
                                   "Character Old Hand is already logged in.", "char",
                                   "Character Old Hand is already logged in.", false},
                      EntryFailure{"auth_timeout", nullptr,
                                   "Server did not respond -- trying again...", "loading",
                                   "Server did not respond -- trying again...", true},
                      EntryFailure{"refused_token", "invalid_token",
                                   "Launcher: GameServer Authentication failed or timed out.",
                                   "char", "", false}),
    [](const ::testing::TestParamInfo<EntryFailure>& i) { return std::string(i.param.name); });

// A world whose floor switch is given up at once.
class AbortingWorld : public LauncherWorldPort {
public:
  void preload_all_maps() override {}
  // Reports the failure from inside the call, so the launcher has to cope with the end of a switch
  // it is still starting.
  void transition_to(const std::string& map_id, Vector2) override { map_aborted.emit(map_id); }
};

TEST_F(LauncherTest, AnAbortedFirstFloorSwitchEndsTheEntry) {
  AbortingWorld world;
  // A fatal failure inside the helper would only leave the helper; this wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(enter_the_world(world));
  EXPECT_TRUE(logged("Launcher: Session Authenticated successfully!"));
  EXPECT_TRUE(logged("Launcher: failed to load the world."));
  EXPECT_EQ(launcher->current_screen, "char");
  EXPECT_EQ(launcher->char_error_line().text(), "Could not load the world.");
  // The sign-in on the game link had already succeeded, so the launcher has to take the session
  // offline again when the floor fails.
  EXPECT_FALSE(session->is_online());
  EXPECT_FALSE(launcher->is_freed());
  // A floor that cannot be loaded is not tried again, in contrast to combat or a silent server.
  EXPECT_EQ(session->pending_reconnect_character, "");
}

// Entering with the game link's own id as its transport reports it, or without one. The floor
// never loads, so the launcher stays and its status bar can be read as it is at the switch.
struct ConnectionIdRow {
  const char* name;
  std::int64_t transport_id;
  const char* shown;
};

// Emits neither map_loaded nor map_aborted, which keeps the launcher waiting in the middle of the
// switch.
class HeldWorld : public LauncherWorldPort {
public:
  void preload_all_maps() override {}
  void transition_to(const std::string&, Vector2) override {
    if (at_switch)
      at_switch();
  }
  std::function<void()> at_switch;
};

class LauncherConnectionIdTest : public LauncherTest,
                                 public ::testing::WithParamInterface<ConnectionIdRow> {};

TEST_P(LauncherConnectionIdTest, TheStatusBarShowsTheGameLinksOwnId) {
  const ConnectionIdRow& row = GetParam();
  HeldWorld world;
  std::string at_switch;
  // Copies the text during the switch, because later frames may write the line anew.
  world.at_switch = [&] { at_switch = launcher->status_bar().text(); };
  ASSERT_NO_FATAL_FAILURE(enter_the_world(world, row.transport_id));
  ASSERT_TRUE(session->is_online());
  EXPECT_EQ(at_switch, std::string("Connection ID: ") + row.shown +
                           " | Entity ID: Authenticating... | Entities: 0");
  // The per-frame line takes over at its next change.
  session->player_entity_id = 8;
  screen->step_frames(2);
  EXPECT_EQ(launcher->status_bar().text(),
            std::string("Connection ID: ") + row.shown + " | Entity ID: 8 | Entities: 0");
}

// 3054211987 is above 2147483647, the largest signed 32-bit value, so the row fails if the id is
// narrowed on its way to the screen. The second row shows 1 when no id was told.
INSTANTIATE_TEST_SUITE_P(Rows, LauncherConnectionIdTest,
                         ::testing::Values(ConnectionIdRow{"the_links_own", 3'054'211'987,
                                                           "3054211987"},
                                           ConnectionIdRow{"none_told", 0, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Exit closes the link, yet the session still holds the username afterwards.
TEST_F(LauncherTest, ExitClosesTheLinkAndShowsSignIn) {
  Dictionary reply;
  reply.set("ok", true);
  ASSERT_TRUE(driver->click("CONNECT"));
  sign_in_with(reply);
  ASSERT_TRUE(driver->click("Exit"));
  EXPECT_EQ(launcher->current_screen, "auth");
  EXPECT_FALSE(launcher->login_client);
  EXPECT_TRUE(wires.back()->closed);
  EXPECT_TRUE(logged("Launcher: Disconnected."));
  EXPECT_EQ(session->logged_in_username, "arin_player");
}

TEST_F(LauncherTest, TheLogPanelShowsTheConnectionLogAndToggles) {
  // Goes the way of every session message: the launcher listens to the session's log and adds a
  // line break to each entry.
  session->log_message("hello from the session");
  screen->step();
  EXPECT_NE(launcher->logs_text().find("hello from the session\n"), std::string::npos);
  // The panel starts open, and the button's arrows turn round with each press, so the test has to
  // click it by its new text the second time.
  EXPECT_EQ(launcher->logs_toggle().text(), "Logs >>");
  ASSERT_TRUE(driver->click("Logs >>"));
  EXPECT_FALSE(launcher->logs_panel().visible());
  EXPECT_EQ(launcher->logs_toggle().text(), "<< Logs");
  ASSERT_TRUE(driver->click("<< Logs"));
  EXPECT_TRUE(launcher->logs_panel().visible());
}

TEST_F(LauncherTest, LoadingShowsTheBarAndKeepsErrorLines) {
  // Sets bar and text and also switches the card, so callers need no separate _switch_screen.
  launcher->_set_loading(55, "Authenticating with server...");
  EXPECT_EQ(launcher->current_screen, "loading");
  EXPECT_TRUE(launcher->card("loading")->visible());
  EXPECT_FALSE(launcher->card("main")->visible());
  EXPECT_DOUBLE_EQ(launcher->loading_percent(), 55);
  EXPECT_EQ(launcher->loading_status().text(), "Authenticating with server...");
  shoot("launcher_loading.png");
}

struct ReasonRow {
  const char* code;
  const char* sentence;
};

TEST(FriendlyReasons, KnownCodesHaveTheirSentenceOthersStayAsTheyCame) {
  // The last three rows have no sentence and come back unchanged, the empty code included; an
  // unknown reason from the server therefore stays readable.
  const ReasonRow rows[] = {
      {"missing_credentials", "Fill in username and password."},
      {"username_offensive", "That username isn't allowed."},
      {"google_not_configured", "Google login is not configured in this client."},
      {"rate_limited", "Too many attempts. Wait a moment and try again."},
      {"character_limit_reached", "character_limit_reached"},
      {"already_exists", "already_exists"},
      {"", ""},
  };
  for (const ReasonRow& r : rows)
    EXPECT_EQ(Launcher::_friendly_reason(r.code), r.sentence) << r.code;
}

// The administrator dialog, with a hash made as the deployment makes it.
class LauncherAdminTest : public LauncherTest {
protected:
  // Leaves out the base SetUp, since the hash has to be in the options when the launcher is built.
  void SetUp() override {
    // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on failure,
    // so both 0 and 1 are fine.
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    const std::string password = "482913";
    // The lowest cost limits keep the test quick. The resulting string carries its salt and limits
    // with it, so checking a password needs nothing else.
    ASSERT_EQ(crypto_pwhash_str(hash, password.c_str(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    Launcher::Options o;
    o.admin_password_hash = hash;
    make(960, 540, std::move(o));
  }
  void ctrl_r() {
    screen->press_key('r', 0x0040); // left Ctrl
    // The dialog is looked at after a full frame, once the key press has been worked off.
    screen->step();
  }
};

TEST_F(LauncherAdminTest, TheRightPasswordRevealsTheAddress) {
  ctrl_r();
  ASSERT_TRUE(launcher->admin_dialog().is_open());
  // The field takes the focus on opening, so the password below can be typed without a click.
  EXPECT_TRUE(launcher->admin_field().has_focus());
  screen->type_text("482913");
  ASSERT_TRUE(driver->click("Confirm"));
  EXPECT_FALSE(launcher->admin_dialog().is_open());
  EXPECT_TRUE(launcher->address_field().visible());
  EXPECT_TRUE(launcher->address_label().visible());
  EXPECT_EQ(launcher->address_field().text(), "");
  EXPECT_TRUE(logged("Admin: IP config unlocked."));
  // Folds the log panel away so that it does not appear in the picture.
  ASSERT_TRUE(driver->click("Logs >>"));
  shoot("launcher_main_ip.png");
  // The typed password must not be logged, not even when it is correct.
  for (const std::string& l : log)
    EXPECT_EQ(l.find("482913"), std::string::npos) << l;
}

TEST_F(LauncherAdminTest, AWrongPasswordReopensWithTheError) {
  ctrl_r();
  screen->type_text("111111");
  // Return confirms the entry just as the button does.
  screen->press_key('\r');
  screen->step();
  EXPECT_TRUE(launcher->admin_dialog().is_open());
  EXPECT_EQ(launcher->admin_error().text(), "Incorrect password.");
  // The wrong entry is wiped and the focus comes back, so the next attempt starts from an empty
  // field.
  EXPECT_EQ(launcher->admin_field().text(), "");
  EXPECT_TRUE(launcher->admin_field().has_focus());
  EXPECT_FALSE(launcher->address_field().visible());
  shoot("launcher_admin.png");
  ASSERT_TRUE(driver->click("Cancel"));
  EXPECT_FALSE(launcher->admin_dialog().is_open());
  // An empty entry never matches.
  ctrl_r();
  // Confirms without typing anything: a blank entry gets the same refusal as a wrong one.
  ASSERT_TRUE(driver->click("Confirm"));
  EXPECT_EQ(launcher->admin_error().text(), "Incorrect password.");
}

TEST_F(LauncherTest, TheHashTheClientPrintsUnlocks) {
  // An empty password yields an empty string instead of a hash.
  EXPECT_EQ(Launcher::hash_admin_password(""), "");
  std::string first = Launcher::hash_admin_password("482913");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.find("482913"), std::string::npos);
  EXPECT_NE(first, Launcher::hash_admin_password("482913")); // salted
  Launcher::Options o;
  o.admin_password_hash = first;
  // Builds a second launcher in place of the one from SetUp, this time with the hash in its
  // options.
  make(960, 540, std::move(o));
  screen->press_key('r', 0x0040);
  screen->step();
  screen->type_text("482913");
  ASSERT_TRUE(driver->click("Confirm"));
  EXPECT_TRUE(launcher->address_field().visible());
}

// The dialog opens without a configured hash too, but then no entry is accepted, not even one that
// matches elsewhere.
TEST_F(LauncherTest, WithoutAHashNothingUnlocks) {
  screen->press_key('r', 0x0040);
  screen->step();
  screen->type_text("482913");
  ASSERT_TRUE(driver->click("Confirm"));
  EXPECT_FALSE(launcher->address_field().visible());
}

// The cards as a player sees them, kept in the build folder for a reviewer.
TEST_F(LauncherTest, Screenshots) {
  shoot("launcher_main.png");
  ASSERT_TRUE(driver->click("CONNECT"));
  // Pressed with empty fields, to get the error sentence into the picture.
  ASSERT_TRUE(driver->click("Login"));
  shoot("launcher_auth_error.png");
}

TEST(LauncherWide, Screenshot1280) {
  auto screen = make_game_window();
  ASSERT_NE(screen, nullptr);
  auto session = std::make_shared<NetworkSession>();
  screen->root().add_child(session);
  Launcher::Options o;
  // Yields no transport at all, so the ping fails at once and the status is "offline" after 3
  // frames, without the usual wait of 60.
  o.make_transport = [] { return std::unique_ptr<ClientTransport>(); };
  auto launcher = std::make_shared<Launcher>(std::move(o));
  screen->change_scene(launcher);
  screen->step_frames(3);
  EXPECT_EQ(launcher->server_status(), "offline"); // its link could not even start
  EXPECT_TRUE(screen->save_screenshot(std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" /
                                      "launcher_main_1280.png"));
  // Freed by hand for want of a fixture, while the screen that shows the launcher is still alive.
  launcher->queue_free();
  session->queue_free();
  Node::flush_queued_frees();
}

} // namespace
} // namespace kasdor
