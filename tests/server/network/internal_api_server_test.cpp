/*
 * Tests the internal HTTP API in three layers: its parsing and checking functions on plain
 * strings, a running server over loopback sockets, and the conditions for starting it. In the
 * fixture, call() builds a POST and hands it to exchange(), which polls the server on the test's
 * own thread until the connection closes and then splits the reply. Read timeouts and the delay of
 * refusals follow a fake clock that the tests move by hand, while sockets and password hashing
 * take real time. For that reason the tests first wait until the server has taken a connection and
 * only then advance the clock.
 */
#include "server/network/internal_api_server.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/http/tcp_listener.hpp"
#include "platform/http/tcp_stream.hpp"
#include "platform/log.hpp"
#include "server/services/account_service.hpp"
#include "shared/systems/account_system.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using json = nlohmann::json;
using Parse = InternalApiServer::Parse;

TEST(InternalApiParseTest, RequestsBecomeWholeOnlyWithTheirHeadAndBody) {
  struct Case {
    const char* what;
    std::string bytes;
    Parse expected;
  };
  // INCOMPLETE means that more bytes may still help, as with 7 body bytes out of 20 announced.
  // REFUSED is final: 65537 is one byte over a ceiling of 65536, and "5, 5" is refused although
  // five bytes follow. A head of over 9000 bytes is refused with or without its closing blank
  // line, so a late ending does not rescue it.
  const Case cases[] = {
      {"no blank line yet", "POST /api/login HTTP/1.1\r\nContent-Length: 10", Parse::INCOMPLETE},
      {"body shorter than announced",
       "POST /api/login HTTP/1.1\r\nContent-Length: 20\r\n\r\n1234567", Parse::INCOMPLETE},
      {"first line without a path", "GARBAGE\r\n\r\n", Parse::INCOMPLETE},
      {"length not a number", "POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n", Parse::REFUSED},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Parse::REFUSED},
      {"length with junk", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\nabcde", Parse::REFUSED},
      {"empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", Parse::REFUSED},
      {"body over the ceiling", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", Parse::REFUSED},
      {"head over the ceiling", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'), Parse::REFUSED},
      {"long head ending late", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
       Parse::REFUSED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InternalApiServer::ParsedRequest request;
    EXPECT_EQ(InternalApiServer::parse_request(c.bytes, request), c.expected);
  }
}

TEST(InternalApiParseTest, AWholeRequestGivesMethodPathHeadersAndExactBody) {
  const std::string body = R"({"username":"ana"})";
  // Each odd line tests one rule: blanks around a name and its value are trimmed, a line without a
  // colon is skipped, and a repeated header keeps its last value whatever the case of its name.
  const std::string bytes = "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "  X-Internal-Secret :  s3cret \r\nno colon here\r\n"
                            "x-dup: first\r\nX-Dup: second\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body + "TRAILING";
  InternalApiServer::ParsedRequest request;
  ASSERT_EQ(InternalApiServer::parse_request(bytes, request), Parse::COMPLETE);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/login");
  EXPECT_EQ(request.headers.get("x-internal-secret"), Variant("s3cret"));
  EXPECT_EQ(request.headers.get("host"), Variant("127.0.0.1"));
  EXPECT_EQ(request.headers.get("x-dup"), Variant("second"));
  // Host, the secret, x-dup counted once and Content-Length make four; the line without a colon
  // adds nothing.
  EXPECT_EQ(request.headers.size(), 4u);
  // Content-Length is 18 here, so the body ends there and TRAILING stays out of it.
  EXPECT_EQ(request.body, body);
}

TEST(InternalApiParseTest, SecretAndPortChecks) {
  struct SecretCase {
    const char* configured;
    const char* offered;
    bool matches;
  };
  // The comparison is exact: a change of case, one character more and one character fewer all
  // fail.
  const SecretCase secrets[] = {
      {"s3cret", "s3cret", true},   {"s3cret", "s3creT", false}, {"s3cret", "", false},
      {"s3cret", "s3cretx", false}, {"s3cret", "s3cre", false},  {"", "", false},
  };
  for (const auto& c : secrets) {
    SCOPED_TRACE(std::string(c.configured) + " vs " + c.offered);
    EXPECT_EQ(InternalApiServer::secret_matches(c.configured, c.offered), c.matches);
  }
  EXPECT_EQ(InternalApiServer::parse_port("8080"), std::optional<std::uint16_t>(8080));
  EXPECT_EQ(InternalApiServer::parse_port("65535"), std::optional<std::uint16_t>(65535));
  // The whole string has to be a number from 1 to 65535. A reader that stops at the first odd
  // character would take "80a" as 80, and one that skips blanks would take " 80".
  for (const char* bad : {"", "0", "65536", "-1", "80a", " 80", "http"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(InternalApiServer::parse_port(bad), std::nullopt);
  }
}

class InternalApiServerTest : public ::testing::Test {
protected:
  // Has to be at least 32 characters long, or start() refuses it and every test of the fixture
  // fails in SetUp.
  static constexpr const char* SECRET = "companion-secret-1-of-32-characters";

  void SetUp() override { ASSERT_TRUE(server.start(0, SECRET)); }

  // A status of 0 means that no complete answer came. closed_without_answer is narrower: it is set
  // only when not a single byte arrived before the close.
  struct Answer {
    int status = 0;
    std::string head;
    json body;
    bool closed_without_answer = false;
  };

  // Sends raw bytes on a new connection and reads until the server closes it.
  Answer exchange(const std::string& bytes) {
    auto stream = TcpStream::connect_loopback(server.port());
    EXPECT_TRUE(stream);
    if (!stream)
      return {};
    stream->write_all(bytes);
    std::string received;
    // The answer may wait on a password hash on a worker: real time, bounded by the wall clock.
    testing::until(
        [&] {
          // Server and client share this thread, so the server has to be polled between reads or
          // the answer would never come.
          server.poll();
          stream->read_available(received);
          // A refusal is held back on the clock the test holds.
          if (server.held_refusals() > 0)
            Clock::advance_ms(InternalApiServer::WRONG_SECRET_DELAY_MS);
        },
        [&] { return !stream->is_open(); });
    Answer answer;
    const auto split = received.find("\r\n\r\n");
    // A reply cut off before its blank line returns with status 0 and closed_without_answer false,
    // so it cannot pass for a silent close.
    if (received.empty() || split == std::string::npos) {
      answer.closed_without_answer = received.empty();
      return answer;
    }
    answer.head = received.substr(0, split);
    // In "HTTP/1.1 401 Unauthorized" the version fills positions 0 to 7 and a space position 8, so
    // the three digits start at 9.
    answer.status = std::stoi(received.substr(9, 3));
    // The last argument turns parse exceptions off; a body that is not JSON becomes a discarded
    // value, which then fails the test's comparison.
    answer.body = json::parse(received.substr(split + 4), nullptr, false);
    return answer;
  }

  // A null secret leaves the header out altogether, which is a different case from sending a wrong
  // one.
  Answer call(const std::string& path, const json& body, const char* secret = SECRET) {
    const std::string text = body.dump();
    std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (secret)
      head += std::string("X-Internal-Secret: ") + secret + "\r\n";
    return exchange(head + "Content-Type: application/json\r\nContent-Length: " +
                    std::to_string(text.size()) + "\r\n\r\n" + text);
  }

  // Both the millisecond clock and the unix time stand still unless a test, or exchange() for a
  // held refusal, moves them. Declared first, so it is there before the server and outlives it.
  ScopedFakeClock clock{0, 1'700'000'000.0};
  TempStore store;
  InternalApiServer server;
};

TEST_F(InternalApiServerTest, TheSecretComesBeforeRoutingAndUnknownPathsAre404) {
  struct Case {
    const char* what;
    const char* path;
    const char* secret;
    int status;
    const char* reason;
  };
  // The first row has two faults and gets 401, not 404, so a caller without the secret cannot find
  // out which paths exist. Paths are compared whole: a trailing slash or a query is enough to miss
  // the route.
  const Case cases[] = {
      {"wrong secret, unknown path", "/nope", "wrong", 401, "unauthorized"},
      {"no secret, a route", "/api/login", nullptr, 401, "unauthorized"},
      {"right secret, unknown path", "/nope", SECRET, 404, "not_found"},
      {"trailing slash is another path", "/api/login/", SECRET, 404, "not_found"},
      {"query makes another path", "/api/login?x=1", SECRET, 404, "not_found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = call(c.path, json::object(), c.secret);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, (json{{"ok", false}, {"reason", c.reason}}));
  }
}

TEST_F(InternalApiServerTest, LoginListsTheCharactersOfAPasswordAccountOnly) {
  AccountEntity account = AccountSystem::create_account("ana", "hunter22");
  // Only the name is stored, with no character record behind it; the level 1 and vocation 0
  // expected below are what the listing gives in that case.
  account.character_names = {"Fenwick"};
  ASSERT_TRUE(AccountService::save_account(account));

  const Answer ok = call("/api/login", {{"username", "ana"}, {"password", "hunter22"}});
  EXPECT_EQ(ok.status, 200);
  EXPECT_NE(ok.head.find("Content-Type: application/json"), std::string::npos);
  EXPECT_NE(ok.head.find("Connection: close"), std::string::npos);
  // dump() writes compact JSON, so this holds only if the server sends its body without extra
  // blanks and counts it in bytes.
  EXPECT_NE(ok.head.find("Content-Length: " + std::to_string(ok.body.dump().size())),
            std::string::npos);
  EXPECT_EQ(ok.body,
            (json{{"ok", true},
                  {"username", "ana"},
                  {"characters", {{{"name", "Fenwick"}, {"level", 1}, {"vocation", 0}}}}}));

  const json refused = {{"ok", false}, {"reason", "invalid_credentials"}};
  // A wrong password, an unknown name, missing fields, a password that is a number and a name
  // shaped like a path all get the same refusal, so the answer does not tell which part was wrong.
  const json bodies[] = {
      {{"username", "ana"}, {"password", "wrong"}},
      {{"username", "bob"}, {"password", "hunter22"}},
      {{"username", "ana"}},
      json::object(),
      {{"username", "ana"}, {"password", 12345}},
      {{"username", "../accounts/ana"}, {"password", "hunter22"}},
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.dump());
    const Answer a = call("/api/login", body);
    // A refused login is still a 200; the outcome is in the body's `ok`, and error statuses are
    // kept for the secret and the path.
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, refused);
  }
  // These nine bytes are valid JSON but form an array, so there are no fields to look up; the
  // server has to answer with the usual refusal.
  const Answer not_json = exchange(
      "POST /api/login HTTP/1.1\r\nX-Internal-Secret: companion-secret-1-of-32-characters\r\n"
      "Content-Length: 9\r\n\r\n[1,2,3,4]");
  EXPECT_EQ(not_json.body, refused);
}

TEST_F(InternalApiServerTest, ADamagedStoredNameIsAnsweredNotThrownOn) {
  AccountEntity account = AccountSystem::create_account("cleo", "hunter22");
  // The byte 0xff can never occur in UTF-8, and the JSON library throws by default when it has to
  // write such a string.
  account.character_names = {"Bad\xff"};
  ASSERT_TRUE(AccountService::save_account(account));
  const Answer a = call("/api/login", {{"username", "cleo"}, {"password", "hunter22"}});
  EXPECT_EQ(a.status, 200);
  ASSERT_TRUE(a.body.is_object());
  // The bad byte comes back as EF BF BD, the UTF-8 form of the replacement character U+FFFD, and
  // the rest of the name is kept.
  EXPECT_EQ(a.body["characters"][0]["name"], "Bad\xef\xbf\xbd");
}

TEST_F(InternalApiServerTest, AccountByGoogleMakesThenReusesTheProviderAccount) {
  const Answer first = call("/api/account_by_google", {{"google_sub", "4242"}, {"email", "a@b.c"}});
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body["ok"], true);
  EXPECT_EQ(first.body["username"], "google_4242");
  EXPECT_EQ(first.body["characters"], json::array());
  ASSERT_TRUE(first.body["session_token"].is_string());
  EXPECT_EQ(first.body["session_token"].get<std::string>().size(), 64u);

  // This call brings no email; the check on the stored account below shows that the address from
  // the first call was not wiped.
  const Answer second = call("/api/account_by_google", {{"google_sub", "4242"}});
  EXPECT_EQ(second.body["username"], "google_4242");
  EXPECT_NE(second.body["session_token"], first.body["session_token"]);
  const auto stored = AccountService::load_account("google_4242");
  ASSERT_TRUE(stored.found());
  EXPECT_EQ(stored.value->email, "a@b.c");

  // A provider account never opens with a password, not even an empty-looking one.
  for (const char* password : {"x", " ", "google_4242"}) {
    EXPECT_EQ(call("/api/login", {{"username", "google_4242"}, {"password", password}}).body,
              (json{{"ok", false}, {"reason", "invalid_credentials"}}));
  }

  // An account with a password already holds the name that subject 77 maps to. It must be reported
  // as a conflict, or the provider sign-in would take over somebody else's account.
  ASSERT_TRUE(AccountService::save_account(AccountSystem::create_account("google_77", "pw1234")));
  EXPECT_EQ(call("/api/account_by_google", {{"google_sub", "77"}}).body,
            (json{{"ok", false}, {"reason", "account_conflict"}}));
  // The subject becomes part of the account name, so a missing one, a path or a line break is
  // refused before any account is looked up or made.
  for (const json& body : {json::object(), json{{"google_sub", ""}},
                           json{{"google_sub", "../../etc"}}, json{{"google_sub", "a\nb"}}}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(call("/api/account_by_google", body).body,
              (json{{"ok", false}, {"reason", "invalid_google_sub"}}));
  }
}

TEST_F(InternalApiServerTest, MalformedOrOversizedRequestsAreClosedWithoutAnAnswer) {
  // The first two carry the right secret, so it is their form that closes them: a head that is too
  // long and a length of "1x". The third announces 999999 bytes and is closed on its head alone,
  // without waiting for a body.
  const std::string requests[] = {
      "GET / HTTP/1.1\r\nX-Internal-Secret: companion-secret-1-of-32-characters\r\nX-Pad: " +
          std::string(9000, 'p'),
      "POST /api/login HTTP/1.1\r\nX-Internal-Secret: companion-secret-1-of-32-characters\r\n"
      "Content-Length: 1x\r\n\r\n{}",
      "POST /api/login HTTP/1.1\r\nContent-Length: 999999\r\n\r\n",
  };
  for (const auto& bytes : requests) {
    SCOPED_TRACE(bytes.substr(0, 40));
    EXPECT_TRUE(exchange(bytes).closed_without_answer);
  }
  // Closing a bad request also has to give back its slot, or a few of them would fill the server.
  EXPECT_EQ(server.waiting_connections(), 0u);
}

TEST_F(InternalApiServerTest, ASilentConnectionIsClosedAfterTheReadTimeout) {
  auto stream = TcpStream::connect_loopback(server.port());
  ASSERT_TRUE(stream);
  // The head stops in the middle of a header name, so the server can only go on waiting for the
  // rest.
  stream->write_all("POST /api/login HTTP/1.1\r\nContent-Le");
  std::string received;
  // The server has to hold the connection before the clock moves; otherwise its waiting time would
  // start after the advance and the sums below would be off.
  EXPECT_TRUE(
      testing::until([&] { server.poll(); }, [&] { return server.waiting_connections() == 1u; }));
  Clock::advance_unix(9.9);
  // A thousand polls at 9.9 seconds change nothing: the limit is measured by the clock, not by the
  // number of polls.
  for (int i = 0; i < 1000; ++i)
    server.poll();
  EXPECT_EQ(server.waiting_connections(), 1u);
  // This brings the wait to 10 seconds in all, and reaching the limit is already enough to be
  // closed.
  Clock::advance_unix(0.1);
  server.poll();
  EXPECT_EQ(server.waiting_connections(), 0u);
  // The close has to travel through the socket, so the client side is waited for in real time.
  EXPECT_TRUE(testing::until([&] { stream->read_available(received); },
                             [&] { return !stream->is_open(); }));
  EXPECT_TRUE(received.empty());
}

TEST_F(InternalApiServerTest, AtMostSixteenConnectionsWaitAndTheRestQueue) {
  std::vector<std::unique_ptr<TcpStream>> idle;
  // One connection more than the limit, 17 for 16 slots, so exactly one is left over.
  for (std::size_t i = 0; i < InternalApiServer::MAX_WAITING_CONNECTIONS + 1; ++i) {
    idle.push_back(TcpStream::connect_loopback(server.port()));
    ASSERT_TRUE(idle.back());
    // A single byte keeps the request incomplete, so the connection holds its slot until it times
    // out.
    idle.back()->write_all("G");
  }
  EXPECT_TRUE(testing::until(
      [&] { server.poll(); },
      [&] { return server.waiting_connections() == InternalApiServer::MAX_WAITING_CONNECTIONS; }));
  // Reaching the limit does not prove that it holds; these further polls give the server every
  // chance to take the extra connection.
  for (int i = 0; i < 1000; ++i)
    server.poll();
  EXPECT_EQ(server.waiting_connections(), InternalApiServer::MAX_WAITING_CONNECTIONS)
      << "no more than that";
  // Once the first sixteen have timed out, the one that queued is taken.
  Clock::advance_unix(InternalApiServer::READ_TIMEOUT_SEC);
  // The queued connection counts its waiting time from when it is taken, so it remains as the only
  // one after the others have timed out.
  EXPECT_TRUE(
      testing::until([&] { server.poll(); }, [&] { return server.waiting_connections() == 1u; }));
}

// A wrong secret costs its sender a second and a slot, so guesses cannot come fast.
TEST_F(InternalApiServerTest, AWrongSecretIsAnsweredOnlyAfterItsDelayHoldingItsSlot) {
  std::vector<std::unique_ptr<TcpStream>> guesses;
  for (std::size_t i = 0; i < InternalApiServer::MAX_WAITING_CONNECTIONS + 1; ++i) {
    guesses.push_back(TcpStream::connect_loopback(server.port()));
    ASSERT_TRUE(guesses.back());
    // These requests are complete, so what keeps their slots occupied is the held refusal and not
    // the read timeout.
    guesses.back()->write_all("GET /api/login HTTP/1.1\r\nX-Internal-Secret: guess" +
                              std::to_string(i) + "\r\n\r\n");
  }
  auto poll_a_while = [&] {
    for (int i = 0; i < 1000; ++i)
      server.poll();
  };
  // Sixteen are held back, the seventeenth waits at the listener.
  EXPECT_TRUE(testing::until(
      [&] { server.poll(); },
      [&] { return server.held_refusals() == InternalApiServer::MAX_WAITING_CONNECTIONS; }));
  poll_a_while();
  EXPECT_EQ(server.held_refusals(), InternalApiServer::MAX_WAITING_CONNECTIONS);
  std::string early;
  guesses.front()->read_available(early);
  // The socket itself is read, to show that nothing has been sent yet, not even a status line.
  EXPECT_TRUE(early.empty());
  // One millisecond short of the delay all sixteen are still held; the single millisecond added
  // next releases them, which fixes the exact limit.
  Clock::advance_ms(InternalApiServer::WRONG_SECRET_DELAY_MS - 1);
  poll_a_while();
  EXPECT_EQ(server.held_refusals(), InternalApiServer::MAX_WAITING_CONNECTIONS);
  Clock::advance_ms(1);
  poll_a_while();
  EXPECT_EQ(server.held_refusals(), 1u); // the last one, taken once a slot freed
  std::string answer;
  testing::until([&] { guesses.front()->read_available(answer); },
                 [&] { return !guesses.front()->is_open(); });
  // rfind with position 0 can match only at the very start, so this checks how the answer begins.
  EXPECT_EQ(answer.rfind("HTTP/1.1 401 Unauthorized\r\n", 0), 0u) << answer;
}

TEST_F(InternalApiServerTest, TheSecretNeverReachesTheLog) {
  // The capture has to exist before the calls. One call succeeds with the secret and one fails
  // with a guess, so both paths are searched for the configured value.
  ScopedLogCapture log;
  call("/api/login", {{"username", "x"}, {"password", "y"}});
  call("/nope", json::object(), "guess");
  for (const auto& line : log.lines())
    EXPECT_EQ(line.text.find(SECRET), std::string::npos);
}

// Long enough to pass the length rule, so a failed start in the tests below has some other cause.
constexpr const char* LONG_SECRET = "a-secret-of-thirty-two-characters";

TEST(InternalApiServerStartTest, ASecretShorterThanThirtyTwoCharactersIsRefused) {
  struct Case {
    const char* what;
    std::string secret;
    bool starts;
  };
  std::string accented_32, accented_31;
  for (int i = 0; i < 32; ++i)
    accented_32 += "é";
  // Each "é" takes two bytes in UTF-8, so dropping two bytes removes one letter and leaves 31
  // letters in 62 bytes. Counting bytes would accept that string; the rule counts characters.
  accented_31 = accented_32.substr(2);
  const Case cases[] = {
      {"one character", "s", false},
      {"31 characters", std::string(31, 'x'), false},
      {"31 characters of two bytes each (62 bytes)", accented_31, false},
      {"32 characters", std::string(32, 'x'), true},
      {"32 characters of two bytes each", accented_32, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLogCapture log;
    InternalApiServer api;
    EXPECT_EQ(api.start(0, c.secret), c.starts);
    EXPECT_EQ(api.is_listening(), c.starts);
    // The message must appear exactly when the start is refused, so an accepted secret may not log
    // it either.
    EXPECT_EQ(log.contains("InternalApiServer: KASDOR_INTERNAL_API_SECRET must be at least 32 "
                           "characters long"),
              !c.starts);
  }
  // The host reports it as a failed start and goes on without the API.
  ScopedLogCapture log;
  ::testing::internal::CaptureStdout();
  // The port is valid, so the secret alone makes the start fail. The host gets a null pointer, and
  // both the server's reason and the host's own line are in the log.
  EXPECT_EQ(InternalApiServer::start_for_host("8080", "short"), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(log.contains("KASDOR_INTERNAL_API_SECRET must be at least 32"));
  EXPECT_TRUE(log.contains("Kasdor MMORPG host: InternalApiServer failed to start on port 8080"));
}

TEST(InternalApiServerStartTest, APortThatCannotBeBoundIsReported) {
  InternalApiServer first;
  ASSERT_TRUE(first.start(0, LONG_SECRET));
  ScopedLogCapture log;
  InternalApiServer second;
  EXPECT_FALSE(second.start(first.port(), LONG_SECRET));
  EXPECT_FALSE(second.is_listening());
  // The error number differs between platforms, so the match ends just before it.
  EXPECT_TRUE(log.contains("InternalApiServer: failed to listen on 127.0.0.1:" +
                           std::to_string(first.port()) + " (error "));
}

TEST(InternalApiServerStartTest, TheHostStartsTheApiOnlyWithBothSettingsAndAValidPort) {
  struct Case {
    const char* what;
    std::string port;
    const char* secret;
    bool logs_failure;
  };
  // A missing setting means that the API is not wanted: the result is null and the log stays
  // empty. A port that is given but unusable is a mistake and is logged, although the result is
  // null as well.
  const Case cases[] = {
      {"port unset", "", LONG_SECRET, false},
      {"secret unset", "8080", "", false},
      {"port not a number", "eighty", LONG_SECRET, true},
      {"port zero", "0", LONG_SECRET, true},
      {"port too large", "65536", LONG_SECRET, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedLogCapture log;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(InternalApiServer::start_for_host(c.port, c.secret), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(
        log.contains("Kasdor MMORPG host: InternalApiServer failed to start on port " + c.port),
        c.logs_failure);
    if (!c.logs_failure) {
      EXPECT_TRUE(log.lines().empty());
    }
  }
  // start_for_host() refuses port 0, so a real number is needed: the probe lets the system choose
  // one and reads it back.
  TcpListener probe; // a port that is free right now
  ASSERT_EQ(probe.listen_loopback(0), 0);
  const std::string port = std::to_string(probe.port());
  // The probe has to let go of the port first, or the API could not bind it.
  probe.close();
  ::testing::internal::CaptureStdout();
  const auto api = InternalApiServer::start_for_host(port, LONG_SECRET);
  // Standard output is compared whole: a successful start prints this one line there, while the
  // failures above print nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Kasdor MMORPG host: InternalApiServer listening on 127.0.0.1:" + port + "\n");
  ASSERT_TRUE(api);
  EXPECT_TRUE(api->is_listening());
}

} // namespace
} // namespace kasdor
