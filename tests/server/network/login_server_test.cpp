/*
 * Drives a LoginServer over loopback connections and compares its replies with exact payloads. No
 * thread runs the server: a client is built with a callback that polls it, so waiting for a reply
 * is also what makes the server work. The account, token and database services are called
 * statically, so the tests can look at the same stored state the server has just written. A
 * TempStore has to exist before accounts or tokens are touched.
 */
#include "server/network/login_server.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/message_pack_codec.hpp"
#include "server/services/account_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/token_service.hpp"
#include "shared/config/game_version_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/envelope_client.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using testing::EnvelopeClient;

class LoginServerTest : public ::testing::Test {
protected:
  // Port 0 lets the system choose a free port, which clients then read from server.port(). A
  // failed assertion here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(server.start(0, "127.0.0.1")); }

  // The callback holds this, so a client must not be pumped after the fixture is gone. EXPECT is
  // used because the ASSERT macros return void and cannot stand in a function that returns a
  // value.
  EnvelopeClient connect() {
    EnvelopeClient c([this] { server.poll(); });
    EXPECT_TRUE(c.connect(server.port()));
    return c;
  }

  // Declared before the server so that it is built first and destroyed last; the server never
  // outlives its store.
  TempStore store;
  LoginServer server;
};

Dictionary creds(const char* user, const char* pw) {
  return Dictionary{{"username", user}, {"password", pw}};
}

TEST_F(LoginServerTest, TheMainRoadFromRegistrationToAHandOffToken) {
  EnvelopeClient c = connect();
  auto reg = c.request(P::REGISTER_REQUEST, creds("player_one", "secret123"));
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->type, P::REGISTER_RESULT);
  EXPECT_EQ(reg->payload, (Dictionary{{"ok", true}}));

  Dictionary create = creds("player_one", "secret123");
  // Sent in lower case on purpose: the login reply below lists the character as "Fenwick", so the
  // stored name is the capitalised one.
  create.set("character_name", "fenwick");
  create.set("vocation", 2);
  auto created = c.request(P::CREATE_CHARACTER_REQUEST, create);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->type, P::CREATE_CHARACTER_RESULT);
  EXPECT_EQ(created->payload, (Dictionary{{"ok", true}}));

  auto login = c.request(P::LOGIN_REQUEST, creds("player_one", "secret123"));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->type, P::LOGIN_RESULT);
  EXPECT_EQ(login->payload.get("characters"),
            Variant(Array{Dictionary{{"name", "Fenwick"}, {"level", 1}, {"vocation", 2}}}));

  // Selecting repeats the username and password, and names the character as the login reply
  // spelled it.
  Dictionary select = creds("player_one", "secret123");
  select.set("character_name", "Fenwick");
  auto selected = c.request(P::SELECT_CHARACTER_REQUEST, select);
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->type, P::SELECT_CHARACTER_RESULT);
  // The token from the reply is checked directly against the token service, as a receiver of the
  // hand-off would do it.
  EXPECT_EQ(
      TokenService::validate_and_consume(selected->payload.get("token").to_string()).get("ok"),
      Variant(true));
}

TEST_F(LoginServerTest, GarbageGetsNoReplyAndOtherTypesAreUnknown) {
  EnvelopeClient c = connect();
  EnvelopeClient other = connect();
  // The length is given explicitly, so exactly these three bytes are sent. They and the next two
  // messages are malformed in different ways: not an envelope, no payload, and a type that is a
  // number.
  c.send_raw(std::string("\x01\x02\x03", 3));
  c.send_raw(MessagePackCodec::encode(Dictionary{{"type", "login_request"}})); // no payload
  c.send_raw(MessagePackCodec::encode(Dictionary{{"type", 7}, {"payload", Dictionary{}}}));
  // A well-formed envelope of a type this server does not handle. It goes last, so finding its
  // error as the first reply shows that the three messages before it were dropped without an
  // answer.
  c.send(P::AUTH_REQUEST, Dictionary{{"token", "abc"}});
  auto reply = c.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, P::ERROR_RESULT);
  EXPECT_EQ(reply->payload, (Dictionary{{"ok", false}, {"reason", "unknown_request_type"}}));
  // Each reply goes back to the peer that asked.
  auto mine = other.request(P::LOGIN_REQUEST, creds("nobody", "secret123"));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->payload.get("reason"), Variant("invalid_credentials"));
  // Nothing more for the first client: neither a late reply to the garbage nor the answer meant
  // for the other one.
  EXPECT_TRUE(c.drain().empty());
}

TEST_F(LoginServerTest, VersionGateAnswersGatedRequestsUnderTheirReplyType) {
  EnvelopeClient c = connect();
  {
    // The gate holds until the end of this block; the registration after the block runs without
    // it.
    ScopedGameVersion gate("2.0.0", "https://example.org/download");
    const Dictionary outdated{{"ok", false},
                              {"reason", "client_outdated"},
                              {"latest_version", "2.0.0"},
                              {"download_url", "https://example.org/download"}};
    // Pairs a request type with the type its refusal must carry. The provider sign-in shares
    // LOGIN_RESULT with the password login.
    struct Case {
      std::string_view type;
      std::string_view reply;
    } cases[] = {{P::REGISTER_REQUEST, P::REGISTER_RESULT},
                 {P::LOGIN_REQUEST, P::LOGIN_RESULT},
                 {P::GOOGLE_LOGIN_REQUEST, P::LOGIN_RESULT},
                 {P::CREATE_CHARACTER_REQUEST, P::CREATE_CHARACTER_RESULT},
                 {P::SELECT_CHARACTER_REQUEST, P::SELECT_CHARACTER_RESULT}};
    for (const Case& k : cases) {
      // A missing version, an older one and one of the wrong type are refused alike. Nil stands
      // for missing, so the key is then left out. With five request types this makes 15 refusals.
      for (Variant version : {Variant(), Variant("1.0.0"), Variant(2)}) {
        Dictionary p = creds("gated_user", "secret123");
        if (!version.is_nil())
          p.set("client_version", version);
        auto r = c.request(k.type, p);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->type, k.reply);
        EXPECT_EQ(r->payload, outdated);
      }
    }
    EXPECT_FALSE(AccountService::account_exists("gated_user")); // refused requests change nothing
    // The same username now registers with the required version, which would fail if a refused
    // registration had left an account behind.
    Dictionary current = creds("gated_user", "secret123");
    current.set("client_version", "2.0.0");
    EXPECT_EQ(c.request(P::REGISTER_REQUEST, current)->payload, (Dictionary{{"ok", true}}));
    // Requests outside the gate are not checked.
    EXPECT_EQ(c.request(P::PING_REQUEST, {})->payload.get("reason"),
              Variant("unknown_request_type"));
  }
  // With the gate gone, even version "0.1" is accepted.
  Dictionary any = creds("ungated_user", "secret123");
  any.set("client_version", "0.1");
  EXPECT_EQ(c.request(P::REGISTER_REQUEST, any)->payload, (Dictionary{{"ok", true}}));
}

TEST_F(LoginServerTest, ProviderSignIn) {
  EnvelopeClient c = connect();
  // Not configured.
  auto off = c.request(P::GOOGLE_LOGIN_REQUEST, Dictionary{{"id_token", "x"}});
  ASSERT_TRUE(off);
  EXPECT_EQ(off->type, P::LOGIN_RESULT);
  EXPECT_EQ(off->payload.get("reason"), Variant("google_auth_unavailable"));

  // Answers arrive later and may come in another order than their requests.
  std::vector<std::pair<std::string, LoginServer::ClaimsCallback>> waiting;
  // Stands in for the provider: it keeps the callback and answers nothing by itself, so the test
  // decides when and in which order the answers come.
  server.set_provider_check([&](const std::string& id_token, LoginServer::ClaimsCallback done) {
    waiting.emplace_back(id_token, std::move(done));
  });
  EXPECT_EQ(c.request(P::GOOGLE_LOGIN_REQUEST, Dictionary{})->payload.get("reason"),
            Variant("invalid_google_token"));
  EnvelopeClient other = connect();
  c.send(P::GOOGLE_LOGIN_REQUEST, Dictionary{{"id_token", "first"}});
  // Waits for the first request to arrive before the second is sent. Two connections have no order
  // between them, and the indexes into waiting below depend on it.
  ASSERT_TRUE(testing::pump_until([&] { c.round(); }, [&] { return waiting.size() == 1; }));
  other.send(P::GOOGLE_LOGIN_REQUEST, Dictionary{{"id_token", "second"}});
  ASSERT_TRUE(testing::pump_until([&] { other.round(); }, [&] { return waiting.size() == 2; }));
  EXPECT_EQ(waiting[0].first, "first");
  // Answered in reverse order: the second request fails first, and each result must still reach
  // the client that asked for it.
  waiting[1].second(Dictionary{{"ok", false}, {"reason", "google_token_expired"}});
  waiting[0].second(Dictionary{{"ok", true}, {"sub", "555"}, {"email", "p@x.org"}});
  auto expired = other.next();
  auto signed_in = c.next();
  ASSERT_TRUE(expired && signed_in);
  EXPECT_EQ(expired->payload, (Dictionary{{"ok", false}, {"reason", "google_token_expired"}}));
  EXPECT_EQ(signed_in->type, P::LOGIN_RESULT);
  // The account name is "google_" followed by the provider's sub, so "555" becomes "google_555".
  EXPECT_EQ(signed_in->payload.get("username"), Variant("google_555"));
  EXPECT_EQ(signed_in->payload.get("session_token").to_string().size(), 64u);

  // A stop drops what is still waiting for the provider.
  waiting.clear();
  c.send(P::GOOGLE_LOGIN_REQUEST, Dictionary{{"id_token", "third"}});
  ASSERT_TRUE(testing::pump_until([&] { c.round(); }, [&] { return waiting.size() == 1; }));
  server.stop();
  // The callback outlives the stop and can still be called, but a successful answer must no longer
  // create an account.
  waiting[0].second(Dictionary{{"ok", true}, {"sub", "666"}});
  EXPECT_FALSE(AccountService::account_exists("google_666"));
}

// The login server sweeps expired hand-off tokens while it runs (the login-only program has no
// start-up sweep), a few a frame, once a minute.
TEST(LoginServer, ExpiredHandOffTokensAreSweptWhileItRuns) {
  // Set up before the server starts, so that its minute is counted on the fake clock.
  ScopedFakeClock clock(0, 1'700'000'000.0);
  TempStore store;
  LoginServer server;
  ASSERT_TRUE(server.start(0, "127.0.0.1"));
  for (int i = 0; i < 40; ++i)
    TokenService::issue_token("never_came_" + std::to_string(i), "X");
  // One millisecond short of a minute: the poll must leave all 40 tokens in place.
  Clock::advance_both_ms(59'999);
  server.poll();
  EXPECT_EQ(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).size(), 40u);
  Clock::advance_both_ms(2'000); // a minute since the start, the tokens 61 s old
  // One poll removes only a few tokens, so several are needed; clearing 40 in ten polls takes an
  // average of at least four a poll.
  for (int i = 0; i < 10; ++i)
    server.poll();
  EXPECT_TRUE(DatabaseService::list_keys(TokenService::SESSIONS_TABLE).empty());
}

TEST(LoginServer, ATakenPortIsLoggedAndLeavesTheServerStopped) {
  LoginServer first;
  ASSERT_TRUE(first.start(0, "127.0.0.1"));
  // Capturing starts after the first server is up, so the message looked for comes from the second
  // one.
  ScopedLogCapture log;
  LoginServer second;
  EXPECT_FALSE(second.start(first.port()));
  EXPECT_FALSE(second.is_started());
  EXPECT_TRUE(log.contains("LoginServer: failed to listen on port " + std::to_string(first.port()) +
                           " (error 20)"));
  second.poll(); // stopped: does nothing
}

} // namespace
} // namespace kasdor
