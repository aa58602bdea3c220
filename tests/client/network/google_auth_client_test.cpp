/*
 * Runs the Google sign-in client against a fake provider and real loopback sockets, with the test
 * in the browser's place. begin() hands an address to the recording opener, redirect_line() has a
 * scripted browser authorize it, and browse() delivers the resulting request line to the client's
 * listener. pump_until() drives provider and client in turn on one thread, so waiting on either
 * means pumping both. Outcomes collect in `events` as "ok:" plus a token or "fail:" plus a reason;
 * comparing the whole vector also catches a repeated event.
 */
#include "client/network/google_auth_client.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/http/tcp_listener.hpp"
#include "platform/log.hpp"
#include "tests/support/fake_google_provider.hpp"
#include "tests/support/real_time.hpp"

namespace kasdor {
namespace {

using test_google::FakeGoogleProvider;
using test_google::ScriptedBrowser;

class GoogleAuthClientTest : public ::testing::Test {
protected:
  void SetUp() override { make_client(); }

  void make_client() {
    client = std::make_unique<GoogleAuthClient>(provider.config());
    // Port 0 lets the system choose a free port, so the number has to be read back through
    // loopback_port().
    client->set_loopback_ports({0});
    // The address is only stored, for redirect_line() to visit later; returning true reports the
    // browser as opened.
    client->set_browser_opener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    client->set_log_hook([this](const std::string& m) { network_log.push_back(m); });
    client->on_flow_succeeded(
        [this](const std::string& token) { events.push_back("ok:" + token); });
    client->on_flow_failed(
        [this](const std::string& reason) { events.push_back("fail:" + reason); });
  }

  // The provider and the listener answer over real sockets: polled until `done` or the
  // wall-clock budget is spent.
  void pump_until(const std::function<bool()>& done) {
    testing::until(
        [&] {
          // While paused, the client still runs, so an exchange can start and stay unanswered.
          if (!provider_paused)
            provider.poll();
          if (client)
            client->process();
        },
        done);
  }

  std::uint16_t loopback_port() const {
    return static_cast<std::uint16_t>(std::stoi(client->redirect_uri().substr(17)));
  }

  // Sends one request head to the listener and returns everything the client answers.
  std::string browse(const std::string& request_line) {
    auto stream =
        ScriptedBrowser::send_raw(loopback_port(), request_line + "\r\nHost: 127.0.0.1\r\n\r\n");
    if (!stream)
      return "no listener";
    std::string answer;
    // The client ends an answer by closing the connection. Reading comes before that test so the
    // last bytes are collected before the loop stops.
    pump_until([&] {
      stream->read_available(answer);
      return !stream->is_open();
    });
    return answer;
  }

  // The request line that the provider's redirect makes the browser send.
  std::string redirect_line() {
    ScriptedBrowser browser(provider, provider.config().ca_bundle_path);
    std::uint16_t port = 0;
    std::string line;
    // The empty check must come first, as back() on an empty vector is undefined. `opened` keeps
    // the addresses of earlier flows too, hence the last one.
    if (opened.empty() ||
        !ScriptedBrowser::split_redirect(browser.authorize(opened.back()), port, line)) {
      return {};
    }
    EXPECT_EQ(port, loopback_port());
    return line;
  }

  FakeGoogleProvider provider;
  bool provider_paused = false; // holds the token endpoint's answer back
  std::unique_ptr<GoogleAuthClient> client;
  std::vector<std::string> opened;
  std::vector<std::string> network_log;
  std::vector<std::string> events;
};

TEST_F(GoogleAuthClientTest, CompletesTheFlowAfterIgnoringAPageIconRequest) {
  ASSERT_TRUE(client->begin());
  EXPECT_TRUE(client->is_active());
  EXPECT_EQ(network_log, std::vector<std::string>{"Opening Google sign-in in your browser..."});
  ASSERT_EQ(opened.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(opened[0].rfind(provider.config().AUTH_ENDPOINT + "?client_id=", 0), 0u);

  EXPECT_EQ(browse("GET /favicon.ico HTTP/1.1"),
            "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(client->is_active());

  const std::string line = redirect_line();
  ASSERT_FALSE(line.empty());
  const std::string page = browse(line);
  EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n", 0), 0u);
  EXPECT_NE(page.find("Login concluido!"), std::string::npos);
  EXPECT_FALSE(client->is_active()); // listener closed once the code is taken

  // The page is answered before the token exchange ends, so the result needs more pumping although
  // the flow is already inactive.
  pump_until([&] { return !events.empty(); });
  // The fake token endpoint answers only when the verifier matches the challenge it was shown.
  EXPECT_EQ(events, std::vector<std::string>{"ok:" + provider.id_token_for_subject()});
  EXPECT_EQ(provider.token_requests, 1);
}

TEST_F(GoogleAuthClientTest, BadRedirectsAreAnsweredWithThePageAndDenyTheFlow) {
  struct Case {
    const char* what;
    bool deny;
    const char* other_state;
  };
  const Case cases[] = {
      {"another state", false, "forged-state"},
      {"denied at the provider", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    provider.deny_authorization = c.deny;
    provider.state_override = c.other_state;
    ASSERT_TRUE(client->begin());
    // Read before the flow ends, so that the connect attempt below can show that nothing listens
    // there any more.
    const std::uint16_t port = loopback_port();
    const std::string page = browse(redirect_line());
    EXPECT_NE(page.find("Login concluido!"), std::string::npos);
    // No extra pumping here: the failure must be reported by the time the page's connection has
    // closed, and without a token request.
    EXPECT_EQ(events, std::vector<std::string>{"fail:google_flow_denied"});
    EXPECT_FALSE(client->is_active());
    EXPECT_EQ(TcpStream::connect_loopback(port), nullptr);
    EXPECT_EQ(provider.token_requests, 0);
  }
}

TEST_F(GoogleAuthClientTest, ExchangeFailures) {
  struct Case {
    const char* what;
    int status;
    bool omit_id_token;
    bool warns;
  };
  const Case cases[] = {
      {"token endpoint answers 400", 400, false, true},
      {"200 without an id_token", 200, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    provider.token_status = c.status;
    provider.token_omits_id_token = c.omit_id_token;
    // One capture per case, so the warning of the first cannot be found while checking the second.
    ScopedLogCapture log;
    ASSERT_TRUE(client->begin());
    browse(redirect_line());
    pump_until([&] { return !events.empty(); });
    EXPECT_EQ(events, std::vector<std::string>{"fail:google_exchange_failed"});
    EXPECT_EQ(log.contains("GoogleAuthClient: token exchange falhou (result 0, http 400)"),
              c.warns);
  }
}

TEST_F(GoogleAuthClientTest, AllLoopbackPortsTakenFailsAtOnce) {
  std::vector<std::unique_ptr<TcpListener>> others;
  std::vector<std::uint16_t> ports;
  // Holding real listeners open is what makes these five ports unavailable to the client.
  for (int i = 0; i < 5; ++i) {
    others.push_back(std::make_unique<TcpListener>());
    ASSERT_EQ(others.back()->listen_loopback(0), 0);
    ports.push_back(others.back()->port());
  }
  client->set_loopback_ports(ports);
  EXPECT_FALSE(client->begin());
  EXPECT_EQ(events, std::vector<std::string>{"fail:google_loopback_unavailable"});
  EXPECT_FALSE(client->is_active());
  EXPECT_TRUE(opened.empty());
  // The first free port of the list is taken.
  others[2].reset();
  events.clear();
  // ports[0] and ports[1] are still held, so begin() must step past two failures to reach index 2.
  EXPECT_TRUE(client->begin());
  EXPECT_EQ(client->redirect_uri(), "http://127.0.0.1:" + std::to_string(ports[2]));
}

TEST_F(GoogleAuthClientTest, TimesOutOnlyStrictlyAfterTheDeadline) {
  ScopedFakeClock clock(5000);
  ASSERT_TRUE(client->begin());
  // The flow starts at 5000, so this lands on 185000, where it must still be alive; one
  // millisecond more, 185001, ends it.
  Clock::advance_ms(180000);
  client->process();
  EXPECT_TRUE(events.empty());
  Clock::advance_ms(1);
  client->process();
  EXPECT_EQ(events, std::vector<std::string>{"fail:google_flow_timeout"});
  EXPECT_FALSE(client->is_active());
}

TEST_F(GoogleAuthClientTest, CancelledOrReplacedFlowsEndSilentlyAndAnExchangeOutlivesThem) {
  ASSERT_TRUE(client->begin());
  client->cancel();
  EXPECT_FALSE(client->is_active());
  ASSERT_TRUE(client->begin());
  ASSERT_TRUE(client->begin()); // replaces the running one
  EXPECT_TRUE(events.empty());

  // An exchange started by one flow still reports after a new flow has begun.
  browse(redirect_line());
  // browse() has delivered the code, so the exchange belongs to the flow being replaced here. Its
  // success must arrive without ending the new flow, which stays active.
  ASSERT_TRUE(client->begin());
  pump_until([&] { return !events.empty(); });
  EXPECT_EQ(events, std::vector<std::string>{"ok:" + provider.id_token_for_subject()});
  EXPECT_TRUE(client->is_active());

  // Destroyed during an exchange: no event at all.
  events.clear();
  const std::string line = redirect_line();
  // Set only after the redirect was obtained: from here pump_until() leaves the token request
  // unanswered, so the client is destroyed in the middle of the exchange.
  provider_paused = true;
  browse(line);
  client.reset();
  // Polls the provider directly, past the pause flag, giving a late answer the chance to reach a
  // callback that must not run.
  for (int i = 0; i < 1000; ++i)
    provider.poll();
  EXPECT_TRUE(events.empty());
}

TEST_F(GoogleAuthClientTest, OverlongRequestLinesAndSilentCloseDropOnlyThatConnection) {
  ASSERT_TRUE(client->begin());
  {
    // 20000 bytes without a line end: the client has to give up on the line and close, sending
    // nothing back.
    auto flood = ScriptedBrowser::send_raw(loopback_port(), std::string(20000, 'A'));
    ASSERT_TRUE(flood);
    std::string ignored;
    pump_until([&] {
      flood->read_available(ignored);
      return !flood->is_open();
    });
    EXPECT_TRUE(ignored.empty());
  }
  // Half a request line, then a close from the browser's side; the flow must survive it and accept
  // the real redirect afterwards.
  ScriptedBrowser::send_raw(loopback_port(), "GET /?co")->close();
  for (int i = 0; i < 100; ++i)
    client->process();
  EXPECT_TRUE(client->is_active());
  browse(redirect_line());
  pump_until([&] { return !events.empty(); });
  EXPECT_EQ(events, std::vector<std::string>{"ok:" + provider.id_token_for_subject()});
}

// An http or https prefix alone is not enough: a space or a line break inside the address also
// refuses it, as does an empty one.
TEST(GoogleAuthClientBrowserTest, OpensOnlyWebAddresses) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help",
                          "https://a b.example/", "http://x\n.example/", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(GoogleAuthClient::open_in_system_browser(url));
  }
}

} // namespace
} // namespace kasdor
