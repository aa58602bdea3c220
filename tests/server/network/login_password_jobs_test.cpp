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
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;

Dictionary creds(const std::string& user, const std::string& pw) {
  return Dictionary{{"username", user}, {"password", pw}};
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
  LoginServer server;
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
  // One worker, held by the test, so the server's job cannot start before the disconnect.
  auto pool = std::make_shared<WorkerPool>(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  pool->submit(
      [released] {
        released.wait();
        return 0;
      },
      [](int) {});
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
  EXPECT_FALSE(server.sign_in_throttle()->is_limited("gone_user", "", Clock::now_ms()));
  EXPECT_EQ(other.request(P::LOGIN_REQUEST, creds("gone_user", "secret123"))->payload.get("ok"),
            Variant(true));
}

TEST_F(LoginPasswordJobsTest, FiveWrongPasswordsLockTheAccountUntilItsDeadline) {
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
  // Even the right password waits; so do the other password requests on that account.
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
  EXPECT_EQ(c.request(P::LOGIN_REQUEST, creds("guessed", "secret123"))->payload.get("ok"),
            Variant(true));
}

// The internal API hashes on the workers too, and shares the login server's limits, so an
// account guessed at through one door is closed at both.
TEST_F(LoginPasswordJobsTest, TheInternalApiLoginSharesTheWorkersAndTheAccountLimit) {
  ScopedFakeClock clock(1'000'000);
  start();
  store_account("shared_user", "secret123");
  InternalApiServer api;
  ASSERT_TRUE(api.start(0, "a-secret-of-thirty-two-characters"));
  api.share_password_guard(server.worker_pool(), server.sign_in_throttle());
  auto api_login = [&](const std::string& password) {
    auto stream = TcpStream::connect_loopback(api.port());
    EXPECT_TRUE(stream);
    const std::string body = R"({"username":"shared_user","password":")" + password + R"("})";
    stream->write_all(
        "POST /api/login HTTP/1.1\r\nX-Internal-Secret: a-secret-of-thirty-two-characters\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body);
    std::string received;
    for (int i = 0; i < 1'000'000 && stream->is_open(); ++i) {
      api.poll();
      stream->read_available(received);
    }
    return received.substr(received.find("\r\n\r\n") + 4);
  };
  EXPECT_NE(api_login("secret123").find(R"("ok":true)"), std::string::npos);
  EnvelopeClient c = connect();
  for (int i = 0; i < 5; ++i)
    c.request(P::LOGIN_REQUEST, creds("shared_user", "wrong" + std::to_string(i)));
  EXPECT_EQ(api_login("secret123"), R"({"ok":false,"reason":"rate_limited"})");
  Clock::advance_ms(30'000);
  EXPECT_NE(api_login("secret123").find(R"("ok":true)"), std::string::npos);
  EXPECT_EQ(api_login("nope"), R"({"ok":false,"reason":"invalid_credentials"})");
}

// The throttle's rule on its own, on a clock the test holds.
TEST(SignInThrottle, FailuresPerAccountAndPerAddress) {
  struct Step {
    const char* what;
    std::int64_t at_ms;
    enum { FAIL, SUCCEED, CHECK } action;
    const char* user;
    const char* address;
    bool limited_after; // for CHECK: is that user from that address limited now
  };
  const Step steps[] = {
      {"4 failures leave the account open", 0, Step::FAIL, "alice", "10.0.0.1", false},
      {"", 1000, Step::FAIL, "alice", "10.0.0.1", false},
      {"", 2000, Step::FAIL, "alice", "10.0.0.1", false},
      {"", 3000, Step::FAIL, "alice", "10.0.0.1", false},
      {"still open after four", 3000, Step::CHECK, "alice", "10.0.0.1", false},
      {"the fifth locks it", 4000, Step::FAIL, "alice", "10.0.0.1", true},
      {"from any address", 4000, Step::CHECK, "alice", "10.0.0.9", true},
      {"another account from another address is not slowed", 4000, Step::CHECK, "bob", "10.0.0.2",
       false},
      {"one tick before the deadline", 33'999, Step::CHECK, "alice", "10.0.0.9", true},
      {"the wait ends exactly at its deadline", 34'000, Step::CHECK, "alice", "10.0.0.9", false},
      {"a success forgets the account's failures", 34'000, Step::SUCCEED, "alice", "", false},
      {"", 35'000, Step::FAIL, "alice", "10.0.0.1", false},
      {"only one failure counts now", 35'000, Step::CHECK, "alice", "10.0.0.1", false},
  };
  SignInThrottle throttle;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.action == Step::FAIL)
      throttle.record_failure(s.user, s.address, s.at_ms);
    else if (s.action == Step::SUCCEED)
      throttle.record_success(s.user);
    if (s.action != Step::SUCCEED) {
      EXPECT_EQ(throttle.is_limited(s.user, s.address, s.at_ms), s.limited_after);
    }
  }
}

TEST(SignInThrottle, TwentyFailuresFromOneAddressLimitEveryAccountFromIt) {
  SignInThrottle throttle;
  for (int i = 0; i < 19; ++i)
    throttle.record_failure("user" + std::to_string(i), "10.0.0.7", i * 100);
  EXPECT_FALSE(throttle.is_limited("someone", "10.0.0.7", 1900));
  throttle.record_failure("user19", "10.0.0.7", 1900);
  EXPECT_TRUE(throttle.is_limited("someone", "10.0.0.7", 1900));
  EXPECT_FALSE(throttle.is_limited("someone", "10.0.0.8", 1900));
  EXPECT_FALSE(throttle.is_limited("someone", "", 1900)); // no address: account only
  EXPECT_FALSE(throttle.is_limited("someone", "10.0.0.7", 1900 + 30'000));
}

TEST(SignInThrottle, FailuresOlderThanTheWindowNoLongerCount) {
  SignInThrottle throttle;
  for (int i = 0; i < 4; ++i)
    throttle.record_failure("carol", "", i * 10);
  throttle.record_failure("carol", "", 60'000); // the one at 0 has left the window
  EXPECT_FALSE(throttle.is_limited("carol", "", 60'000));
  throttle.record_failure("carol", "", 60'005);
  EXPECT_TRUE(throttle.is_limited("carol", "", 60'005));
}

} // namespace
} // namespace kasdor
