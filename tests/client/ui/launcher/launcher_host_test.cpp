// The launcher against a real host on 127.0.0.1: the player clicks and types, the frames run.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "client/ui/launcher/launcher_world_port.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/text_field.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/client_host_fixture.hpp"
#include "tests/support/launcher_driver.hpp"

namespace kasdor {
namespace {

using testing::ClientHostFixture;
using testing::LauncherDriver;

// Loads every floor at once.
class InstantWorld : public LauncherWorldPort {
public:
  // Counted rather than run: the first test expects exactly 1 right after SetUp, so preloading has
  // to start with the launcher and not with the entry into a floor.
  void preload_all_maps() override { ++preloads; }
  // Emits map_loaded inside the call, so the launcher hears that the floor is ready before
  // transition_to has returned.
  void transition_to(const std::string& map_id, Vector2) override {
    transitions.push_back(map_id);
    // Runs before the signal on purpose: once the floor is loaded the launcher leaves the screen,
    // so this is the last moment a test can read its widgets.
    if (at_switch)
      at_switch();
    map_loaded.emit(map_id);
  }
  // Optional. An empty function tests false and is skipped.
  std::function<void()> at_switch;
  int preloads = 0;
  std::vector<std::string> transitions;
};

// Drives a launcher against a host that runs in the same process. The launcher is given a pointer
// to the world member, so TearDown has to release the launcher before the members are destroyed.
class LauncherHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs; it then finds an empty
    // weak pointer and frees nothing.
    ASSERT_TRUE(f.started());
    start_launcher(f.login_port());
  }
  void TearDown() override {
    // A test that entered the world has already lost its launcher. The lock then yields null and
    // there is nothing left to queue.
    if (auto l = weak.lock())
      l->queue_free();
    // queue_free only marks the node for later. Flushing here makes the release happen while f and
    // world still exist.
    Node::flush_queued_frees();
  }

  // The shared pointer made here ends with this function, leaving the fixture with a weak and a
  // raw one. The fixture therefore never keeps the launcher alive, which is what lets
  // launcher_gone see it disappear.
  void start_launcher(int login_port) {
    Launcher::Options o;
    o.make_transport = &ClientHostFixture::waiting_transport;
    o.login_port = login_port;
    o.game_port = f.game_port();
    o.world = &world;
    auto l = std::make_shared<Launcher>(std::move(o));
    weak = l;
    launcher = l.get();
    f.client.screen->change_scene(l);
    driver = std::make_unique<LauncherDriver>(*f.client.screen, *launcher);
    f.frame();
  }
  // Freed: removed from the tree and dropped by the screen.
  bool launcher_gone() const {
    // Either sign is enough: the last owner has let go, or somebody still holds the object but the
    // tree has already freed it.
    auto l = weak.lock();
    return !l || l->is_freed();
  }
  // Runs a frame first, so the driver looks for the button on the card as the previous step left
  // it. The caller has to check the result, which tells whether the click was made.
  bool click(const std::string& text) {
    f.frame();
    return driver->click(text);
  }
  void type(TextField& field, const std::string& text) {
    f.frame();
    driver->type_into(field, text);
  }
  void sign_in_fields(const std::string& user, const std::string& password) {
    type(launcher->username_field(), user);
    type(launcher->password_field(), password);
  }
  // Runs frames until the line equals the text exactly, and gives false if that does not come
  // about. A line that already shows the text passes at once, so a test that expects the same
  // sentence twice has to clear it in between.
  bool message_is(const std::string& text) {
    return f.until([&] { return launcher->message_line().text() == text; });
  }
  bool logged(const std::string& line) const { return f.client.logged(line); }
  // Registers and signs in, ending on the character card.
  void account(const std::string& user, const std::string& password) {
    ASSERT_TRUE(click("CONNECT"));
    sign_in_fields(user, password);
    ASSERT_TRUE(click("Create Account"));
    // Waits for the server's confirmation before pressing Login; pressed earlier, the sign-in
    // could ask for an account that does not exist yet.
    ASSERT_TRUE(message_is("Account created! Now click Login."));
    ASSERT_TRUE(click("Login"));
    ASSERT_TRUE(f.until([&] { return launcher->current_screen == "char"; }));
  }
  // The vocation is an index into the drop-down: 0 is later listed as Knight and 2 as Healer.
  // Returns after the press without waiting for the answer, so callers wait for the log line or
  // the list themselves.
  void create(const std::string& name, int vocation) {
    type(launcher->new_name_field(), name);
    launcher->vocation_list().select(vocation);
    ASSERT_TRUE(click("Create"));
  }

  ClientHostFixture f;
  InstantWorld world;
  std::weak_ptr<Launcher> weak;
  // Valid only while the launcher lives. After a successful entry it must not be used any more.
  Launcher* launcher = nullptr;
  std::unique_ptr<LauncherDriver> driver;
};

// The whole way of a new player: ping, registration, sign-in, creation, selection and entry.
// Everything read from the launcher is read before launcher_gone holds; after that only the
// session, the world and the log are looked at.
TEST_F(LauncherHostTest, RegisterLoginCreateAndEnterTheWorld) {
  EXPECT_EQ(world.preloads, 1);
  ASSERT_TRUE(f.until([&] { return launcher->server_status() == "online"; }));
  ASSERT_TRUE(click("CONNECT"));
  sign_in_fields("arin_player", "secret-pass");
  ASSERT_TRUE(click("Create Account"));
  ASSERT_TRUE(message_is("Account created! Now click Login."));
  EXPECT_EQ(launcher->message_line().font_color(), Launcher::NOTICE_COLOR);
  EXPECT_TRUE(logged("Register SUCCESS: You can now log in."));

  ASSERT_TRUE(click("Login"));
  ASSERT_TRUE(f.until([&] { return launcher->current_screen == "char"; }));
  EXPECT_TRUE(logged("Login SUCCESS. Retrieved 0 characters."));
  f.frame();
  // The entry is marked as a label, which tells the text of an empty list from a character that
  // can be clicked.
  EXPECT_EQ(driver->character_entries(),
            (std::vector<std::string>{"label:No characters yet.\nCreate one below."}));
  EXPECT_EQ(launcher->status_text().text(), "Connected to login");

  create("Arin Vale", 2);
  ASSERT_TRUE(f.until([&] {
    return driver->character_entries() == std::vector<std::string>{"Arin Vale (Lvl 1 Healer)"};
  }));
  EXPECT_TRUE(logged("Launcher: Requesting character creation for 'Arin Vale'..."));
  EXPECT_TRUE(logged("Char Create SUCCESS! Refreshing list."));
  EXPECT_EQ(launcher->new_name_field().text(), "");

  std::string status_at_switch;
  // Copies the status bar's text at the switch, because the launcher is gone by the time it is
  // compared below.
  world.at_switch = [&] { status_at_switch = launcher->status_bar().text(); };
  std::vector<std::string> steps;
  // The percentage is cut to a whole number, so 15.0 is recorded as "15 Connecting to server...".
  launcher->loading_shown.connect([&](double percent, const std::string& text) {
    steps.push_back(std::to_string(static_cast<int>(percent)) + " " + text);
  });
  ASSERT_TRUE(click("Arin Vale (Lvl 1 Healer)"));
  ASSERT_TRUE(f.until([&] { return launcher_gone(); }));
  // Comparing the whole list checks the order as well, and that no step is shown twice or left
  // out.
  EXPECT_EQ(steps,
            (std::vector<std::string>{"15 Connecting to server...", "30 Selecting character...",
                                      "55 Authenticating with server...", "85 Loading world..."}));
  EXPECT_TRUE(f.client.session->is_online());
  EXPECT_EQ(world.transitions.size(), 1u);
  // The game link's own id over the real transport, not a stand-in.
  ASSERT_NE(f.client.session->client, nullptr);
  const std::int64_t link_id = f.client.session->client->own_peer_id();
  // Rules out the unknown marker first; otherwise the next comparison could hold with that marker
  // on both sides.
  EXPECT_NE(link_id, NetworkClient::UNKNOWN_OWN_PEER_ID);
  EXPECT_EQ(status_at_switch, "Connection ID: " + std::to_string(link_id) +
                                  " | Entity ID: Authenticating... | Entities: 0");
  EXPECT_TRUE(logged("Launcher: Selecting character 'Arin Vale'..."));
  EXPECT_TRUE(logged("Character selected. Entering the world..."));
  EXPECT_TRUE(logged("Launcher: Session Authenticated successfully!"));
  EXPECT_EQ(f.client.session->selected_character_name, "Arin Vale");
  EXPECT_EQ(f.client.session->logged_in_username, "arin_player");
  // The log holds the lines of the whole run, so the password must not turn up in any step from
  // registration to entry. A failure prints the line in question.
  for (const std::string& line : f.client.log)
    EXPECT_EQ(line.find("secret-pass"), std::string::npos) << line;
}

// One row for the two refusal tests. The creation test puts the character name in user and reads
// neither password nor login.
struct Refusal {
  const char* name;
  const char* user;
  const char* password;
  bool login; // else register
  const char* sentence;
};

// Registers taken_name first, because two rows need an existing account: one to collide with its
// name, one to sign in to with the wrong password.
TEST_F(LauncherHostTest, SignInRefusalsShowTheirSentence) {
  ASSERT_TRUE(click("CONNECT"));
  sign_in_fields("taken_name", "secret-pass");
  ASSERT_TRUE(click("Create Account"));
  ASSERT_TRUE(message_is("Account created! Now click Login."));
  // Each row breaks a single rule: "abc" has 3 characters where a username needs 4 and a password
  // 6, while fresh_name is acceptable, so that only its password can be refused.
  const Refusal rows[] = {
      {"short username", "abc", "secret-pass", false, "Username must be at least 4 characters."},
      {"taken username", "taken_name", "secret-pass", false, "That username already exists."},
      {"short password", "fresh_name", "abc", false, "Password must be at least 6 characters."},
      {"wrong password", "taken_name", "wrong-pass", true, "Incorrect username or password."},
  };
  for (const Refusal& r : rows) {
    SCOPED_TRACE(r.name);
    sign_in_fields(r.user, r.password);
    ASSERT_TRUE(click(r.login ? "Login" : "Create Account"));
    EXPECT_TRUE(message_is(r.sentence));
    EXPECT_EQ(launcher->message_line().font_color(), Launcher::ERROR_COLOR);
    EXPECT_EQ(launcher->current_screen, "auth");
    launcher->_switch_screen("auth"); // clears the line for the next row
  }
}

// Unlike sign-in refusals, these appear only in the log: the card stays and its error line remains
// empty.
TEST_F(LauncherHostTest, CreationRefusalsGoToTheLog) {
  account("maker_player", "secret-pass");
  create("Arin Vale", 0);
  // The name has to exist on the server before the first row can collide with it.
  ASSERT_TRUE(f.until([&] { return logged("Char Create SUCCESS! Refreshing list."); }));
  // "Ar1n" fails because of its digit.
  const Refusal rows[] = {
      {"taken name", "Arin Vale", "", false,
       "Char Create FAILED: A character with that name already exists."},
      {"malformed name", "Ar1n", "", false,
       "Char Create FAILED: Character name must contain only letters and single spaces between "
       "words."},
  };
  for (const Refusal& r : rows) {
    SCOPED_TRACE(r.name);
    create(r.user, 0);
    EXPECT_TRUE(f.until([&] { return logged(r.sentence); }));
    EXPECT_EQ(launcher->char_error_line().text(), "");
    EXPECT_EQ(launcher->current_screen, "char");
  }
}

// A creation pressed while the list's refresh after the previous one (a sign-in with the
// password) is still being checked waits for that answer: the server checks one password per
// connection at a time and would refuse it with "Too many attempts".
TEST_F(LauncherHostTest, ACreationRightAfterAnotherWaitsForTheRefreshInsteadOfBeingRefused) {
  account("quick_player", "secret-pass");
  create("Arin Vale", 0);
  ASSERT_TRUE(f.until([&] { return logged("Char Create SUCCESS! Refreshing list."); }));
  // The refresh left in this frame; the next creation goes before the host has answered it.
  launcher->new_name_field().set_text("Bran Vale");
  // Called directly instead of through click(), which runs a frame first and could let the host
  // answer the refresh. That would remove the overlap this test is about.
  launcher->on_create_pressed();
  const std::vector<std::string> both{"Arin Vale (Lvl 1 Knight)", "Bran Vale (Lvl 1 Knight)"};
  // Both names can be listed only after the waiting creation was sent, accepted and followed by a
  // refresh of its own.
  EXPECT_TRUE(f.until([&] { return driver->character_entries() == both; }))
      << launcher->logs_text();
  // Looks for the sentence and for the raw code, since the log carries some refusals in one form
  // and some in the other.
  for (const std::string& line : f.client.log) {
    EXPECT_EQ(line.find("Too many attempts"), std::string::npos) << line;
    EXPECT_EQ(line.find("rate_limited"), std::string::npos) << line;
  }
  EXPECT_EQ(launcher->message_line().text(), "");
  f.frame();
  const std::filesystem::path shots = std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(f.client.screen->save_screenshot(shots / "launcher_quick_second_creation.png"));
}

// An older client: while `old` holds, every request goes out with an earlier version.
class OldClientTransport : public ClientTransport {
public:
  // The flag is shared with the test, which can flip it while links are open. It must not be null,
  // because send reads it without a check.
  explicit OldClientTransport(std::shared_ptr<bool> old)
      : _inner(ClientHostFixture::waiting_transport()), _old(std::move(old)) {}
  bool connect(std::string_view host, std::uint16_t port) override {
    return _inner->connect(host, port);
  }
  Status status() const override { return _inner->status(); }
  void poll() override { _inner->poll(); }
  std::size_t available_packet_count() const override { return _inner->available_packet_count(); }
  std::optional<std::string> take_packet() override { return _inner->take_packet(); }
  void send(std::string_view bytes) override {
    // Read at every send, so a change takes effect with the next request and needs no new link.
    if (!*_old)
      return _inner->send(bytes);
    // Opens the message, overwrites client_version and packs it again under the same type. The
    // other payload fields go out as the client wrote them.
    Dictionary envelope = NetworkProtocol::decode(bytes);
    Dictionary payload = envelope.get("payload").as_dictionary();
    payload.set("client_version", "0.9.0");
    _inner->send(NetworkProtocol::encode(envelope.get("type").to_string(), payload));
  }
  void close() override { _inner->close(); }

private:
  std::unique_ptr<ClientTransport> _inner;
  std::shared_ptr<bool> _old;
};

class LauncherVersionGateTest : public LauncherHostTest {
protected:
  // Replaces the base SetUp instead of calling it: the transport factory and the page opener have
  // to be in the options when the launcher is built.
  void SetUp() override {
    ASSERT_TRUE(f.started());
    Launcher::Options o;
    o.make_transport = [this]() -> std::unique_ptr<ClientTransport> {
      // Each link gets its own transport, but all of them watch the same flag.
      return std::make_unique<OldClientTransport>(old);
    };
    o.login_port = f.login_port();
    o.game_port = f.game_port();
    o.world = &world;
    // Records the address and reports success, so no browser starts during the test.
    o.open_url = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    auto l = std::make_shared<Launcher>(std::move(o));
    weak = l;
    launcher = l.get();
    f.client.screen->change_scene(l);
    driver = std::make_unique<LauncherDriver>(*f.client.screen, *launcher);
    f.frame();
  }
  // A member, so the version and page are in place before SetUp builds the launcher. The 0.9.0
  // sent by the old client lies below this 1.0.0.
  ScopedGameVersion gate{"1.0.0", "https://example.org/kasdor/download"};
  std::shared_ptr<bool> old = std::make_shared<bool>(false);
  std::vector<std::string> opened;
};

TEST_F(LauncherVersionGateTest, EveryPathShowsTheOutdatedSentenceAndOpensThePageOnce) {
  const std::string outdated = "Your client is outdated. Redirecting you to the download page...";
  ASSERT_TRUE(click("CONNECT"));
  sign_in_fields("gate_player", "secret-pass");
  *old = true;
  ASSERT_TRUE(click("Create Account"));
  EXPECT_TRUE(message_is(outdated));
  EXPECT_TRUE(logged("Register FAILED: client_outdated"));
  EXPECT_TRUE(logged("Client outdated! Latest version is 1.0.0."));
  // Clears the line. The same sentence is expected again, and message_is would otherwise pass on
  // the text left by the registration.
  launcher->_switch_screen("auth");
  ASSERT_TRUE(click("Login"));
  EXPECT_TRUE(message_is(outdated));
  EXPECT_TRUE(logged("Login FAILED: client_outdated"));

  // Signed in as an up-to-date client, then outdated again for creation and selection.
  *old = false;
  // The earlier attempt was refused, so the name is still free and can be registered now.
  ASSERT_TRUE(click("Create Account"));
  ASSERT_TRUE(message_is("Account created! Now click Login."));
  ASSERT_TRUE(click("Login"));
  ASSERT_TRUE(f.until([&] { return launcher->current_screen == "char"; }));
  create("Gate Keeper", 0);
  ASSERT_TRUE(f.until([&] {
    // The size is checked first, so reading entry 0 is valid. rfind with position 0 asks whether
    // the text starts with "Gate"; the empty list's label also counts as one entry, but does not
    // start that way.
    return driver->character_entries().size() == 1 &&
           driver->character_entries()[0].rfind("Gate", 0) == 0;
  }));
  *old = true;
  create("Late Comer", 0);
  // Creation logs the full sentence, whereas registration, sign-in and selection log the code.
  EXPECT_TRUE(f.until([&] { return logged("Char Create FAILED: " + outdated); }));
  ASSERT_TRUE(click("Gate Keeper (Lvl 1 Knight)"));
  ASSERT_TRUE(f.until([&] { return launcher->char_error_line().text() == outdated; }));
  EXPECT_EQ(launcher->current_screen, "char");
  EXPECT_TRUE(logged("Char Select FAILED: client_outdated"));
  EXPECT_TRUE(world.transitions.empty());
  // Four requests were refused as outdated, yet the page was opened a single time.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/kasdor/download"}));
}

TEST(LauncherClosedPort, TheTimeoutSentenceAfterSixtyFrames) {
  ClientHostFixture f;
  ASSERT_TRUE(f.started());
  // Taken from a running host that is then stopped, which gives a port where that host no longer
  // listens.
  int closed_port = f.login_port();
  f.stop_host();
  Launcher::Options o;
  o.make_transport = &ClientHostFixture::waiting_transport;
  o.login_port = closed_port;
  auto l = std::make_shared<Launcher>(std::move(o));
  f.client.screen->change_scene(l);
  LauncherDriver driver(*f.client.screen, *l);
  f.frame();
  ASSERT_TRUE(driver.click("CONNECT"));
  driver.type_into(l->username_field(), "arin_player");
  driver.type_into(l->password_field(), "secret-pass");
  ASSERT_TRUE(driver.click("Login"));
  // Brackets the limit: after 59 frames the line is still empty, and three more take the wait past
  // the sixtieth.
  f.frames(59);
  EXPECT_EQ(l->message_line().text(), "");
  f.frames(3);
  EXPECT_EQ(l->message_line().text(), "Connection timed out. Check the server IP.");
  EXPECT_TRUE(f.client.logged("Auth Error: Connection timed out."));
  // There is no fixture to clean up here, so the launcher is freed by hand while the host fixture
  // and its screen still exist.
  l->queue_free();
  Node::flush_queued_frees();
}

} // namespace
} // namespace kasdor
