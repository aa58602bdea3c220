// Provider sign-in at the login server against the fake provider: the ID token that the token
// endpoint hands the client is looked up at the token-information endpoint over verified TLS.

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "server/network/login_server.hpp"
#include "server/services/account_service.hpp"
#include "server/services/google_token_verifier.hpp"
#include "server/services/login_session_service.hpp"
#include "shared/events/network_protocol.hpp"
#include "tests/support/envelope_client.hpp"
#include "tests/support/fake_google_provider.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using P = NetworkProtocol;
using test_google::FakeGoogleProvider;
using testing::EnvelopeClient;

// A test moves the login server, the verifier and the provider forward by polling them in frame(),
// which each client runs while it waits for something. This lets a test stop a lookup halfway by
// holding back one of the three.
class GoogleLoginTest : public ::testing::Test {
protected:
  // The flag goes straight to the provider; UntrustedProviderTest passes false to get one whose
  // certificate fails verification.
  explicit GoogleLoginTest(bool trusted = true) : provider(trusted) {}

  void SetUp() override {
    verifier = std::make_unique<GoogleTokenVerifier>(provider.config());
    // The check gives no result on return: `done` is kept with the lookup and called once it ends,
    // so the server goes on serving other peers meanwhile.
    server.set_provider_check(
        [this](const std::string& id_token, LoginServer::ClaimsCallback done) {
          verifier->check_id_token(id_token, std::move(done));
        });
    // Port 0 lets the system pick a free port, which connect() reads back. The start is here and
    // not in the constructor because ASSERT macros need a function returning void.
    ASSERT_TRUE(server.start(0, "127.0.0.1"));
  }

  // The pump captures the fixture, not the local client, so it stays valid when the client is
  // returned by value.
  EnvelopeClient connect() {
    EnvelopeClient c([this] { frame(); });
    EXPECT_TRUE(c.connect(server.port()));
    return c;
  }

  // The order follows a request: the server reads it and starts a lookup, the verifier carries it,
  // the provider answers. With the provider paused, the first two still run and the lookup stays
  // pending.
  void frame() {
    server.poll();
    verifier->poll();
    if (!provider_paused)
      provider.poll();
  }

  Dictionary sign_in(EnvelopeClient& c) {
    auto reply = c.request(P::GOOGLE_LOGIN_REQUEST,
                           Dictionary{{"id_token", provider.id_token_for_subject()}});
    EXPECT_TRUE(reply);
    // Without a reply an empty Dictionary goes back, so the caller's comparisons fail instead of a
    // null reply being dereferenced.
    if (!reply)
      return {};
    EXPECT_EQ(reply->type, P::LOGIN_RESULT);
    return reply->payload;
  }

  // Declared first, so it is in place before the provider, verifier and server are built and
  // outlives them all.
  ScopedFakeClock clock{0, 1'700'000'000.0}; // the provider's tokens are dated from here
  TempStore store;
  FakeGoogleProvider provider;
  bool provider_paused = false;
  std::unique_ptr<GoogleTokenVerifier> verifier;
  // Declared last and so destroyed first, while the verifier its provider check points to still
  // exists.
  LoginServer server;
};

TEST_F(GoogleLoginTest, FirstSignInMakesTheAccountAndTheSecondReusesIt) {
  EnvelopeClient c = connect();
  const Dictionary first = sign_in(c);
  EXPECT_EQ(first.get("ok"), Variant(true));
  EXPECT_EQ(first.get("username"), Variant("google_" + provider.subject));
  EXPECT_EQ(first.get("characters"), Variant(Array{}));
  // The token is resolved through the session service, which shows that it was really issued and
  // belongs to this account.
  const Dictionary session = LoginSessionService::validate(first.get("session_token").to_string());
  EXPECT_EQ(session.get("username"), Variant("google_" + provider.subject));

  auto account = AccountService::load_account("google_" + provider.subject);
  ASSERT_TRUE(account.found());
  EXPECT_EQ(account.value->email, provider.email);

  const Dictionary second = sign_in(c);
  EXPECT_EQ(second.get("ok"), Variant(true));
  EXPECT_EQ(second.get("username"), first.get("username"));
  // The account is the same but each sign-in gets a session token of its own.
  EXPECT_NE(second.get("session_token"), first.get("session_token"));

  // Such an account never opens with a password.
  for (const char* password : {"x", "password123"}) {
    auto login = c.request(P::LOGIN_REQUEST, Dictionary{{"username", "google_" + provider.subject},
                                                        {"password", password}});
    ASSERT_TRUE(login);
    // The whole payload is compared, so the refusal may not add a hint that the account belongs to
    // a provider.
    EXPECT_EQ(login->payload, (Dictionary{{"ok", false}, {"reason", "invalid_credentials"}}));
  }
}

TEST_F(GoogleLoginTest, RefusedClaims) {
  struct Case {
    const char* what;
    const char* audience;
    const char* issuer;
    long exp_offset;
    const char* reason;
  };
  // With the clock at 1,700,000,000, an offset of -60 puts the expiry at 1,699,999,940, already
  // past. Expiry has its own reason; a wrong audience or issuer shares the general one.
  const Case cases[] = {
      {"foreign audience", "another-client", "https://accounts.google.com", 3600,
       "invalid_google_token"},
      {"foreign issuer", "", "https://accounts.example", 3600, "invalid_google_token"},
      {"expired", "", "accounts.google.com", -60, "google_token_expired"},
  };
  EnvelopeClient c = connect();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    provider.audience = k.audience;
    provider.issuer = k.issuer;
    provider.exp_offset_sec = k.exp_offset;
    EXPECT_EQ(sign_in(c), (Dictionary{{"ok", false}, {"reason", k.reason}}));
  }
  // Checked after all the cases: none of the refused sign-ins may have left an account behind.
  EXPECT_FALSE(AccountService::account_exists("google_" + provider.subject));
}

TEST_F(GoogleLoginTest, APeerThatDropsDuringTheLookupGetsNoReplyAndNeitherDoesANewPeer) {
  provider_paused = true;
  {
    EnvelopeClient gone = connect();
    gone.send(P::GOOGLE_LOGIN_REQUEST, Dictionary{{"id_token", provider.id_token_for_subject()}});
    // The peer may leave only once its lookup is in flight; any earlier and there would be no late
    // answer to misdeliver.
    ASSERT_TRUE(
        testing::pump_until([&] { gone.round(); }, [&] { return verifier->pending() == 1; }));
    gone.disconnect();
  }
  // The newcomer connects while the provider is still paused, so the old lookup is bound to finish
  // with a different peer present.
  EnvelopeClient newcomer = connect();
  provider_paused = false;
  ASSERT_TRUE(
      testing::pump_until([&] { newcomer.round(); }, [&] { return verifier->pending() == 0; }));
  EXPECT_TRUE(newcomer.drain().empty());
}

// A slow provider (one that does not answer yet) cannot make the server hold more outbound
// lookups than its limit: one per connection, a few in all; a token longer than any real one
// is refused before any lookup.
TEST_F(GoogleLoginTest, LookupsInFlightAreBoundedPerConnectionAndInAll) {
  server.stop();
  LoginServer::Limits limits;
  // Two is low enough for the first two clients to use up the total and the third to meet it.
  limits.provider_lookups = 2;
  LoginServer capped(limits);
  capped.set_provider_check([this](const std::string& id_token, LoginServer::ClaimsCallback done) {
    verifier->check_id_token(id_token, std::move(done));
  });
  ASSERT_TRUE(capped.start(0, "127.0.0.1"));
  provider_paused = true;
  // Stands in for the fixture's frame(), which would poll the stopped server instead of this one.
  auto frame_of_capped = [&] {
    capped.poll();
    verifier->poll();
    if (!provider_paused)
      provider.poll();
  };
  auto client = [&] {
    EnvelopeClient c(frame_of_capped);
    EXPECT_TRUE(c.connect(capped.port()));
    return c;
  };
  const Dictionary token{{"id_token", provider.id_token_for_subject()}};
  const Dictionary rate_limited{{"ok", false}, {"reason", "rate_limited"}};
  EnvelopeClient first = client(), second = client(), third = client(), fourth = client();
  first.send(P::GOOGLE_LOGIN_REQUEST, token);
  ASSERT_TRUE(
      testing::pump_until([&] { first.round(); }, [&] { return verifier->pending() == 1; }));
  // One lookup of two is in use, so only the limit per connection can explain this refusal.
  EXPECT_EQ(first.request(P::GOOGLE_LOGIN_REQUEST, token)->payload, rate_limited);
  second.send(P::GOOGLE_LOGIN_REQUEST, token);
  ASSERT_TRUE(
      testing::pump_until([&] { second.round(); }, [&] { return verifier->pending() == 2; }));
  // The third client has no lookup of its own; here the total of two is what refuses it.
  EXPECT_EQ(third.request(P::GOOGLE_LOGIN_REQUEST, token)->payload, rate_limited);
  const std::string too_long(LoginServer::MAX_ID_TOKEN_BYTES + 1, 'e');
  // The slots are full, yet the reason is not rate_limited: the length is checked before the
  // limits.
  EXPECT_EQ(fourth.request(P::GOOGLE_LOGIN_REQUEST, Dictionary{{"id_token", too_long}})->payload,
            (Dictionary{{"ok", false}, {"reason", "invalid_google_token"}}));
  // Both sides still count two, so none of the three refused requests started a lookup.
  EXPECT_EQ(verifier->pending(), 2u);
  EXPECT_EQ(capped.provider_lookups_in_flight(), 2u);

  // Once the provider answers, the slots are free again.
  provider_paused = false;
  EXPECT_EQ(first.next_of(P::LOGIN_RESULT)->payload.get("ok"), Variant(true));
  EXPECT_EQ(second.next_of(P::LOGIN_RESULT)->payload.get("ok"), Variant(true));
  EXPECT_EQ(capped.provider_lookups_in_flight(), 0u);
  EXPECT_EQ(third.request(P::GOOGLE_LOGIN_REQUEST, token)->payload.get("ok"), Variant(true));
}

class UntrustedProviderTest : public GoogleLoginTest {
protected:
  UntrustedProviderTest() : GoogleLoginTest(false) {}
};

TEST_F(UntrustedProviderTest, AnUntrustedCertificateMeansAnInvalidToken) {
  EnvelopeClient c = connect();
  EXPECT_EQ(sign_in(c), (Dictionary{{"ok", false}, {"reason", "invalid_google_token"}}));
  // The connection fails at the certificate, so the token is never sent to a provider that could
  // not prove itself.
  EXPECT_EQ(provider.tokeninfo_requests, 0);
}

} // namespace
} // namespace kasdor
