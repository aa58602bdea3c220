// Provider sign-in from the launcher's button to the character list, against the real login
// server and the fake provider of the test support: the browser is scripted, everything else is
// the client's and the server's own code. Then the re-entry of a provider account.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/network/google_auth_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/launcher/launcher.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/screen.hpp"
#include "engine/text_field.hpp"
#include "platform/clock.hpp"
#include "platform/http/tcp_stream.hpp"
#include "server/network/login_server.hpp"
#include "server/services/google_token_verifier.hpp"
#include "tests/support/client_host_fixture.hpp"
#include "tests/support/fake_google_provider.hpp"
#include "tests/support/launcher_driver.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using test_google::FakeGoogleProvider;
using test_google::ScriptedBrowser;
using testing::ClientHostFixture;
using testing::LauncherDriver;

class LauncherProviderTest : public ::testing::Test {
protected:
  void SetUp() override {
    verifier = std::make_unique<GoogleTokenVerifier>(provider.config());
    server.set_provider_check(
        [this](const std::string& id_token, LoginServer::ClaimsCallback done) {
          verifier->check_id_token(id_token, std::move(done));
        });
    ASSERT_TRUE(server.start(0, "127.0.0.1"));
    Screen::Options so;
    so.pixel_width = 960;
    so.pixel_height = 540;
    screen = Screen::create(so);
    ASSERT_NE(screen, nullptr);
    session = std::make_shared<NetworkSession>();
    session->log_emitted.connect([this](const std::string& m) { log.push_back(m); });
    screen->root().add_child(session);
    start_launcher();
  }
  void TearDown() override {
    driver.reset();
    if (screen)
      screen->change_scene(nullptr);
    if (session)
      session->queue_free();
    Node::flush_queued_frees();
    screen.reset();
  }

  void start_launcher() {
    Launcher::Options o;
    o.make_transport = &ClientHostFixture::waiting_transport;
    o.login_port = server.port();
    o.google = provider.config();
    o.make_google_auth = [this] {
      auto c = std::make_unique<GoogleAuthClient>(provider.config());
      c->set_loopback_ports({0});
      c->set_browser_opener([this](const std::string& url) {
        opened.push_back(url);
        return true;
      });
      return c;
    };
    auto l = std::make_shared<Launcher>(std::move(o));
    launcher = l.get();
    screen->change_scene(l);
    driver = std::make_unique<LauncherDriver>(*screen, *launcher);
    frame();
  }
  void frame() {
    server.poll();
    verifier->poll();
    provider.poll();
    screen->step();
  }
  // The provider answers over TLS in real time: frames until `done`, within the wall clock's
  // budget.
  bool until(const std::function<bool()>& done) {
    return testing::until([this] { frame(); }, done);
  }
  bool logged_anything_with(const std::string& secret) const {
    for (const std::string& l : log)
      if (!secret.empty() && l.find(secret) != std::string::npos)
        return true;
    return false;
  }

  ScopedFakeClock clock{0, 1'700'000'000.0}; // the provider's tokens are dated from here
  TempStore store;
  FakeGoogleProvider provider;
  std::unique_ptr<GoogleTokenVerifier> verifier;
  LoginServer server;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<NetworkSession> session;
  Launcher* launcher = nullptr;
  std::unique_ptr<LauncherDriver> driver;
  std::vector<std::string> opened;
  std::vector<std::string> log;
};

TEST_F(LauncherProviderTest, SignsInListsCreatesAndResumesWithTheKeptToken) {
  ASSERT_TRUE(driver->click("CONNECT"));
  ASSERT_TRUE(driver->click("Login with Google"));
  ASSERT_TRUE(until([&] { return !opened.empty(); }));
  EXPECT_EQ(launcher->message_line().text(), "Waiting for Google sign-in in your browser...");
  EXPECT_EQ(launcher->message_line().font_color(), Launcher::NOTICE_COLOR);
  EXPECT_TRUE(until(
      [&] { return launcher->logs_text().find("Opening Google sign-in") != std::string::npos; }));

  // The player signs in at the provider; the browser follows the redirect to the listener.
  ScriptedBrowser browser(provider, provider.config().ca_bundle_path);
  std::uint16_t port = 0;
  std::string line;
  ASSERT_TRUE(ScriptedBrowser::split_redirect(browser.authorize(opened.back()), port, line));
  auto stream = ScriptedBrowser::send_raw(port, line + "\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(stream);
  ASSERT_TRUE(until([&] { return launcher->current_screen == "char"; }));
  EXPECT_TRUE(until([&] {
    return std::find(log.begin(), log.end(), "Login SUCCESS. Retrieved 0 characters.") != log.end();
  }));
  const std::string token = session->logged_in_session_token;
  EXPECT_FALSE(token.empty());
  EXPECT_EQ(session->logged_in_password, "");
  EXPECT_EQ(session->logged_in_username, "google_" + provider.subject);

  // Its characters: one made now, listed after the refresh.
  driver->type_into(launcher->new_name_field(), "Sky Walker");
  launcher->vocation_list().select(3);
  ASSERT_TRUE(driver->click("Create"));
  ASSERT_TRUE(until([&] {
    return driver->character_entries() == std::vector<std::string>{"Sky Walker (Lvl 1 Sorcerer)"};
  }));

  // A later launcher (after a logout) signs in again with the kept token and no password.
  log.clear();
  start_launcher();
  ASSERT_TRUE(until([&] { return launcher->current_screen == "char"; }));
  EXPECT_NE(std::find(log.begin(), log.end(), "Login SUCCESS. Retrieved 1 characters."), log.end());
  frame();
  EXPECT_EQ(driver->character_entries(), std::vector<std::string>{"Sky Walker (Lvl 1 Sorcerer)"});
  EXPECT_EQ(session->logged_in_session_token, token);
  EXPECT_FALSE(logged_anything_with(token));
  EXPECT_FALSE(logged_anything_with(provider.id_token_for_subject()));
}

} // namespace
} // namespace kasdor
