// The login server's password work off the main loop: order per connection, one job in flight,
// disconnects while a job waits, and the failed sign-in throttle.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/http/tcp_stream.hpp"
#include "platform/worker_pool.hpp"
#include "server/network/internal_api_server.hpp"
#include "server/network/login_server.hpp"
#include "server/network/sign_in_throttle.hpp"
#include "server/services/account_service.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/account_system.hpp"
#include "tests/support/envelope_client.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;

Dictionary creds(const std::string& user, const std::string& pw) {
  return Dictionary{{"username", user}, {"password", pw}};
}

// A pool of one worker, held by the test until `release` is set, so that the server's password
// job cannot start (or end) before the test lets it.
std::shared_ptr<WorkerPool> held_pool(std::promise<void>& release) {
  auto pool = std::make_shared<WorkerPool>(1);
  std::shared_future<void> released = release.get_future().share();
  pool->submit(
      [released] {
        released.wait();
        return 0;
      },
      [](int) {});
  return pool;
}

// These tests move the clock by many seconds; the grace for signing in is not what they test.
PeerAdmissionSettings patient() {
  PeerAdmissionSettings s;
  s.grace_ms = 3'600'000;
  return s;
}

class LoginPasswordJobsTest : public ::testing::Test {
protected:
  void start(std::shared_ptr<WorkerPool> pool = std::make_shared<WorkerPool>(2)) {
    server.set_worker_pool(std::move(pool));
    server.set_sign_in_throttle(std::make_shared<SignInThrottle>());
    ASSERT_TRUE(server.start(0, "127.0.0.1"));
  }
  EnvelopeClient connect() {
    EnvelopeClient c([this] { server.poll(); });
    EXPECT_TRUE(c.connect(server.port()));
    return c;
  }
  void store_account(const std::string& user, const std::string& pw) {
    ASSERT_TRUE(AccountService::save_account(AccountSystem::create_account(user, pw)));
  }

  TempStore store;
  LoginServer server{LoginServer::Limits{}, patient()};
};

TEST_F(LoginPasswordJobsTest, RepliesKeepTheOrderOfTheRequestsAndASecondPasswordJobIsRefused) {
  start();
  EnvelopeClient c = connect();
  // Sent together, so all three are read in one frame while the first job is under way.
  c.send(P::REGISTER_REQUEST, creds("order_user", "secret123"));
  c.send(P::LOGIN_REQUEST, creds("order_user", "secret123"));
  c.send(P::LOGIN_REQUEST, Dictionary{{"session_token", "forged"}}); // needs no password job
  c.send(P::PING_REQUEST, {});
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    auto m = c.next();
    ASSERT_TRUE(m) << i;
    seen.push_back(m->type + " " +
                   (m->payload.has("reason") ? m->payload.get("reason").to_string() : "ok"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "login_result rate_limited", // answered at once
                      "register_result ok",
                      "login_result invalid_credentials",  // waited behind the job
                      "error_result unknown_request_type", // so did this one
                  }));
  EXPECT_TRUE(AccountService::account_exists("order_user"));
  EXPECT_EQ(server.password_jobs_in_flight(), 0u);
  // Once the job is answered, the next password request is served.
  auto login = c.request(P::LOGIN_REQUEST, creds("order_user", "secret123"));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->payload.get("ok"), Variant(true));
}

// While a password job runs, at most MAX_WAITING_REQUESTS further requests wait behind it; past
// them every request is refused at once, an account request under its own reply type, any other
// (the provider sign-in too) under "error_result".
TEST(LoginWaitingLine, PastItsBoundEachRequestIsRefusedUnderItsReplyType) {
  TempStore store;
  std::promise<void> release;
  LoginServer::Limits limits;
  limits.requests_per_frame = 64; // the whole burst is read, none dropped by the budget
  LoginServer server{limits, patient()};
  server.set_worker_pool(held_pool(release));
  ASSERT_TRUE(server.start(0, "127.0.0.1"));
  EnvelopeClient c([&] { server.poll(); });
  ASSERT_TRUE(c.connect(server.port()));
  c.send(P::REGISTER_REQUEST, creds("line_user", "secret123"));
  ASSERT_TRUE(testing::pump_until([&] { c.round(); },
                                  [&] { return server.password_jobs_in_flight() == 1; }));
  const Dictionary forged{{"session_token", "forged"}};
  for (std::size_t i = 0; i < LoginServer::MAX_WAITING_REQUESTS; ++i)
    c.send(P::LOGIN_REQUEST, forged);

  struct Refused {
    std::string_view type;
    std::string_view reply;
  } refused[] = {
      {P::LOGIN_REQUEST, P::LOGIN_RESULT},
      {P::CREATE_CHARACTER_REQUEST, P::CREATE_CHARACTER_RESULT},
      {P::SELECT_CHARACTER_REQUEST, P::SELECT_CHARACTER_RESULT},
      {P::GOOGLE_LOGIN_REQUEST, P::ERROR_RESULT},
      {P::PING_REQUEST, P::ERROR_RESULT},
  };
  for (const Refused& r : refused)
    c.send(r.type, forged);
  for (const Refused& r : refused) {
    auto m = c.next();
    ASSERT_TRUE(m) << r.type;
    EXPECT_EQ(m->type, r.reply) << r.type;
    EXPECT_EQ(m->payload, (Dictionary{{"ok", false}, {"reason", "rate_limited"}})) << r.type;
  }

  release.set_value();
  EXPECT_EQ(c.next_of(P::REGISTER_RESULT)->payload, (Dictionary{{"ok", true}}));
  for (std::size_t i = 0; i < LoginServer::MAX_WAITING_REQUESTS; ++i) {
    auto m = c.next();
    ASSERT_TRUE(m) << i;
    EXPECT_EQ(m->type, P::LOGIN_RESULT) << i;
    EXPECT_EQ(m->payload.get("reason"), Variant("invalid_credentials")) << i;
  }
}

// A slow server never drops a client while its password is being checked: the grace waits for
// the answer and starts again from it.
TEST(LoginGrace, AConnectionIsNotDroppedWhileItsPasswordIsCheckedAndGetsANewGraceAfter) {
  ScopedFakeClock clock(1'000'000);
  TempStore store;
  std::promise<void> release;
  LoginServer server;
  server.set_worker_pool(held_pool(release));
  ASSERT_TRUE(server.start(0, "127.0.0.1"));
  const std::int64_t grace = server.admission().settings().grace_ms;
  EnvelopeClient c([&] { server.poll(); });
  ASSERT_TRUE(c.connect(server.port()));
  c.send(P::REGISTER_REQUEST, creds("slow_user", "secret123"));
  ASSERT_TRUE(testing::pump_until([&] { c.round(); },
                                  [&] { return server.password_jobs_in_flight() == 1; }));
  Clock::advance_ms(grace * 3);
  for (int i = 0; i < 50; ++i)
    c.round();
  EXPECT_TRUE(c.transport().is_connected());
  release.set_value();
  EXPECT_EQ(c.next_of(P::REGISTER_RESULT)->payload, (Dictionary{{"ok", true}}));
  Clock::advance_ms(grace - 1);
  for (int i = 0; i < 50; ++i)
    c.round();
  EXPECT_TRUE(c.transport().is_connected());
  Clock::advance_ms(1);
  ASSERT_TRUE(
      testing::pump_until([&] { c.round(); }, [&] { return !c.transport().is_connected(); }));
}

TEST_F(LoginPasswordJobsTest, HashingOnThePollingThreadGivesTheSameReplies) {
  start(std::make_shared<WorkerPool>(0));
  store_account("inline_user", "secret123");
  EnvelopeClient c = connect();
  EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("inline_user", "secret123"))->payload.get("ok"),
            Variant(true));
  EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("inline_user", "wrong_pw"))->payload.get("reason"),
            Variant("invalid_credentials"));
}

TEST_F(LoginPasswordJobsTest, ADisconnectWhileAJobWaitsDropsItAndLeavesNothingBehind) {
  std::promise<void> release;
  std::shared_ptr<WorkerPool> pool = held_pool(release);
  start(pool);
  store_account("gone_user", "secret123");
  // Its rounds wait on the network, so the pumps below give the worker real time to finish.
  EnvelopeClient other = connect();
  {
    EnvelopeClient c = connect();
    c.send(P::LOGIN_REQUEST, creds("gone_user", "wrong_pw"));
    ASSERT_TRUE(testing::pump_until([&] { c.round(); },
                                    [&] { return server.password_jobs_in_flight() == 1; }));
    c.disconnect();
    ASSERT_TRUE(testing::pump_until([&] { other.round(); },
                                    [&] { return server.password_jobs_in_flight() == 0; }));
  }
  release.set_value();
  ASSERT_TRUE(testing::pump_until([&] { other.round(); }, [&] { return pool->pending() == 0; }));
  // The dropped attempt was never checked, so it counts as no failure.
  EXPECT_EQ(server.sign_in_throttle()->check("gone_user", "127.0.0.1", Clock::now_ms()),
            SignInThrottle::Decision{});
  EXPECT_EQ(other.request(P::LOGIN_REQUEST, creds("gone_user", "secret123"))->payload.get("ok"),
            Variant(true));
}

TEST_F(LoginPasswordJobsTest, FiveWrongPasswordsLockTheAccountAtThatAddressUntilItsDeadline) {
  ScopedFakeClock clock(1'000'000);
  start();
  store_account("guessed", "secret123");
  EnvelopeClient c = connect();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("guessed", "wrong" + std::to_string(i)))
                  ->payload.get("reason"),
              Variant("invalid_credentials"))
        << i;
  }
  // From the guesser's address even the right password waits; so do the other password
  // requests on that account.
  EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("guessed", "secret123"))->payload,
            (Dictionary{{"ok", false}, {"reason", "rate_limited"}}));
  Dictionary select = creds("guessed", "secret123");
  select.set("character_name", "Anyone");
  auto refused = c.request(P::SELECT_CHARACTER_REQUEST, select);
  EXPECT_EQ(refused->type, P::SELECT_CHARACTER_RESULT);
  EXPECT_EQ(refused->payload.get("reason"), Variant("rate_limited"));

  Clock::advance_ms(30'000 - 1);
  EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("guessed", "secret123"))->payload.get("reason"),
            Variant("rate_limited"));
  Clock::advance_ms(1);
  // The account as a whole has had five failures in the window: the attempt is held back for
  // the delay, then checked.
  c.send(P::LOGIN_REQUEST, creds("guessed", "secret123"));
  EXPECT_TRUE(c.drain().empty());
  EXPECT_EQ(server.password_jobs_in_flight(), 1u);
  Clock::advance_ms(server.sign_in_throttle()->settings().delay_ms);
  EXPECT_EQ(c.next_of(P::LOGIN_RESULT)->payload.get("ok"), Variant(true));
}

// The internal API hashes on the workers too and shares the login server's limits, but it is
// its own source: a guesser at the login server never locks the owner out of the API, nor the
// other way round.
TEST_F(LoginPasswordJobsTest, TheInternalApiLoginSharesTheWorkersButNotTheGuessersLockout) {
  ScopedFakeClock clock(1'000'000);
  start();
  store_account("shared_user", "secret123");
  InternalApiServer api;
  ASSERT_TRUE(api.start(0, "a-secret-of-thirty-two-characters"));
  api.share_password_guard(server.worker_pool(), server.sign_in_throttle());
  const std::int64_t delay_ms = server.sign_in_throttle()->settings().delay_ms;
  auto api_login = [&](const std::string& password) {
    auto stream = TcpStream::connect_loopback(api.port());
    EXPECT_TRUE(stream);
    const std::string body = R"({"username":"shared_user","password":")" + password + R"("})";
    stream->write_all(
        "POST /api/login HTTP/1.1\r\nX-Internal-Secret: a-secret-of-thirty-two-characters\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body);
    std::string received;
    int polls = 0;
    testing::until(
        [&] {
          api.poll();
          stream->read_available(received);
          if (++polls % 1000 == 0)
            Clock::advance_ms(delay_ms); // a held-back attempt comes due
        },
        [&] { return !stream->is_open(); });
    return received.substr(received.find("\r\n\r\n") + 4);
  };
  EXPECT_NE(api_login("secret123").find(R"("ok":true)"), std::string::npos);
  EnvelopeClient c = connect();
  for (int i = 0; i < 5; ++i)
    c.request(P::LOGIN_REQUEST, creds("shared_user", "wrong" + std::to_string(i)));
  EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("shared_user", "secret123"))->payload.get("reason"),
            Variant("rate_limited"));
  // The owner through the API gets in, after the account's delay.
  EXPECT_NE(api_login("secret123").find(R"("ok":true)"), std::string::npos);
  // Guesses through the API lock the API's pair, not the login server's other addresses.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(api_login("nope"), R"({"ok":false,"reason":"invalid_credentials"})");
  EXPECT_EQ(api_login("secret123"), R"({"ok":false,"reason":"rate_limited"})");
}

// The throttle's rule on its own, on a clock the test holds.
TEST(SignInThrottle, FailuresPerAccountAndAddressPair) {
  using Kind = SignInThrottle::Decision::Kind;
  struct Step {
    const char* what;
    std::int64_t at_ms;
    enum { FAIL, SUCCEED, CHECK } action;
    const char* user;
    const char* address;
    Kind after; // for FAIL and CHECK: what an attempt of that user from that address meets now
  };
  const Step steps[] = {
      {"4 failures leave the pair open", 0, Step::FAIL, "alice", "10.0.0.1", Kind::NOW},
      {"", 1000, Step::FAIL, "alice", "10.0.0.1", Kind::NOW},
      {"", 2000, Step::FAIL, "alice", "10.0.0.1", Kind::NOW},
      {"", 3000, Step::FAIL, "alice", "10.0.0.1", Kind::NOW},
      {"the fifth refuses that pair", 4000, Step::FAIL, "alice", "10.0.0.1", Kind::REFUSE},
      {"another address is only delayed", 4000, Step::CHECK, "alice", "10.0.0.9", Kind::DELAY},
      {"the internal API too", 4000, Step::CHECK, "alice", "", Kind::DELAY},
      {"another account from the guesser's address is not slowed", 4000, Step::CHECK, "bob",
       "10.0.0.1", Kind::NOW},
      {"one tick before the deadline", 33'999, Step::CHECK, "alice", "10.0.0.1", Kind::REFUSE},
      {"the refusal ends exactly at its deadline", 34'000, Step::CHECK, "alice", "10.0.0.1",
       Kind::DELAY},
      {"the delay ends when the failures leave the window", 60'000, Step::CHECK, "alice",
       "10.0.0.9", Kind::NOW},
      {"two failures have left the pair's window", 61'000, Step::FAIL, "alice", "10.0.0.1",
       Kind::NOW},
      {"", 61'500, Step::FAIL, "alice", "10.0.0.1", Kind::REFUSE},
      {"a success elsewhere forgets the account's failures", 61'500, Step::SUCCEED, "alice",
       "10.0.0.9", Kind::NOW},
      {"but not the guesser's pair", 61'500, Step::CHECK, "alice", "10.0.0.1", Kind::REFUSE},
      {"a success at the pair forgets it", 61'500, Step::SUCCEED, "alice", "10.0.0.1", Kind::NOW},
      {"", 62'000, Step::FAIL, "alice", "10.0.0.1", Kind::NOW},
  };
  SignInThrottle throttle;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.action == Step::FAIL)
      throttle.record_failure(s.user, s.address, s.at_ms);
    else if (s.action == Step::SUCCEED)
      throttle.record_success(s.user, s.address);
    const SignInThrottle::Decision d = throttle.check(s.user, s.address, s.at_ms);
    EXPECT_EQ(d.kind, s.after);
    EXPECT_EQ(d.delay_ms, s.after == Kind::DELAY ? throttle.settings().delay_ms : 0);
  }
}

// A neighbour's mistakes at one address never shut its other users out: they are delayed.
TEST(SignInThrottle, TwentyFailuresFromOneAddressDelayEveryAccountFromIt) {
  using Kind = SignInThrottle::Decision::Kind;
  SignInThrottle throttle;
  for (int i = 0; i < 19; ++i)
    throttle.record_failure("user" + std::to_string(i), "10.0.0.7", i * 100);
  EXPECT_EQ(throttle.check("someone", "10.0.0.7", 1900).kind, Kind::NOW);
  throttle.record_failure("user19", "10.0.0.7", 1900);
  EXPECT_EQ(throttle.check("someone", "10.0.0.7", 1900).kind, Kind::DELAY);
  EXPECT_EQ(throttle.check("someone", "10.0.0.8", 1900).kind, Kind::NOW);
  EXPECT_EQ(throttle.check("someone", "", 1900).kind, Kind::NOW); // no source-wide count
  EXPECT_EQ(throttle.check("someone", "10.0.0.7", 1900 + 60'000).kind, Kind::NOW);
}

TEST(SignInThrottle, FailuresOlderThanTheWindowNoLongerCount) {
  using Kind = SignInThrottle::Decision::Kind;
  SignInThrottle throttle;
  for (int i = 0; i < 4; ++i)
    throttle.record_failure("carol", "", i * 10);
  throttle.record_failure("carol", "", 60'000); // the one at 0 has left the window
  EXPECT_EQ(throttle.check("carol", "", 60'000).kind, Kind::NOW);
  throttle.record_failure("carol", "", 60'005);
  EXPECT_EQ(throttle.check("carol", "", 60'005).kind, Kind::REFUSE);
}

} // namespace
} // namespace kasdor
