/*
 * Drives the token verifier against an in-process fake of the Google endpoint and checks the
 * claims it hands back, its log lines and the verdicts of its server check. A lookup only starts a
 * request; the answer arrives through a callback once both the provider and the verifier have been
 * polled, so the tests pump the two in turn until the callback has filled a local. Failed lookups
 * also answer, with empty claims, which is why the tests wait for an answer rather than for
 * success.
 */
#include "server/services/google_token_verifier.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "tests/support/fake_google_provider.hpp"
#include "tests/support/real_time.hpp"

namespace kasdor {
namespace {

using test_google::FakeGoogleProvider;

// Returns nullopt when the wait ends with no callback, which callers must tell apart from an
// engaged but empty Dictionary, the answer for a failed lookup.
std::optional<Dictionary> lookup(FakeGoogleProvider& provider, GoogleTokenVerifier& verifier,
                                 const std::string& token) {
  std::optional<Dictionary> got;
  verifier.fetch_claims(token, [&](const Dictionary& claims) { got = claims; });
  testing::until(
      [&] {
        provider.poll();
        verifier.poll();
      },
      [&] { return got.has_value(); });
  return got;
}

// No fake clock is installed here, so exp is a fixed 1700000000 + 3600 = 1700003600. The pending
// count must fall back to 0 once the answer is delivered.
TEST(GoogleTokenVerifierTest, ReturnsTheClaimsOfAValidToken) {
  FakeGoogleProvider provider;
  GoogleTokenVerifier verifier(provider.config());
  const auto claims = lookup(provider, verifier, "idtok.1098");
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->get("sub").to_string(), "1098");
  EXPECT_EQ(claims->get("aud").to_string(), provider.client_id);
  EXPECT_EQ(claims->get("email").to_string(), "player@example.org");
  EXPECT_EQ(claims->get("exp").to_string(), "1700003600");
  EXPECT_EQ(verifier.pending(), 0u);
}

TEST(GoogleTokenVerifierTest, FailuresAnswerEmptyClaims) {
  struct Case {
    const char* what;
    bool trusted_certificate;
    bool endpoint_usable;
    const char* token;
    const char* warning; // nullptr: none
  };
  const Case cases[] = {
      {"token refused by the endpoint", true, true, "forged", "(result 0, http 400)"},
      {"untrusted certificate", false, true, "idtok.1098", "(result 3, http 0)"},
      {"request cannot start", true, false, "idtok.1098", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeGoogleProvider provider(c.trusted_certificate);
    GoogleAuthConfig config = provider.config();
    // Clearing the endpoint makes the request fail before anything is sent. The callback must
    // still run, and no log line at all is accepted for this case.
    if (!c.endpoint_usable)
      config.TOKENINFO_ENDPOINT.clear();
    GoogleTokenVerifier verifier(config);
    ScopedLogCapture log;
    const auto claims = lookup(provider, verifier, c.token);
    ASSERT_TRUE(claims);
    EXPECT_TRUE(claims->empty());
    if (c.warning) {
      EXPECT_TRUE(log.contains(std::string("GoogleTokenVerifier: tokeninfo rejeitou o id_token ") +
                               c.warning));
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
    // The token never reaches the log.
    EXPECT_FALSE(log.contains(c.token));
  }
}

// The callback takes sub by value because the loop variable changes on each pass, while the
// answers share one map. Three pending lookups before the first poll show that they overlap; a
// mix-up would store b2 under a1.
TEST(GoogleTokenVerifierTest, OutstandingLookupsEachAnswerTheirOwnCaller) {
  FakeGoogleProvider provider;
  GoogleTokenVerifier verifier(provider.config());
  std::map<std::string, std::string> answered;
  for (const char* sub : {"a1", "b2", "c3"}) {
    verifier.fetch_claims(std::string("idtok.") + sub, [&answered, sub](const Dictionary& claims) {
      answered[sub] = claims.get("sub").to_string();
    });
  }
  EXPECT_EQ(verifier.pending(), 3u);
  testing::until(
      [&] {
        provider.poll();
        verifier.poll();
      },
      [&] { return answered.size() >= 3; });
  EXPECT_EQ(answered,
            (std::map<std::string, std::string>{{"a1", "a1"}, {"b2", "b2"}, {"c3", "c3"}}));
}

TEST(GoogleTokenVerifierTest, TheServerCheckAppliesTheClaimRulesToTheLookup) {
  struct Case {
    const char* what;
    bool trusted;
    const char* audience;
    const char* issuer;
    // Added to the faked time of 1,700,000,000: -1 gives an exp of 1,699,999,999, one second in
    // the past, and 3600 leaves an hour.
    long exp_offset;
    const char* reason; // nullptr: passes
  };
  const Case cases[] = {
      {"valid", true, "", "https://accounts.google.com", 3600, nullptr},
      {"foreign audience", true, "someone-else", "https://accounts.google.com", 3600,
       "invalid_google_token"},
      {"foreign issuer", true, "", "https://issuer.evil", 3600, "invalid_google_token"},
      {"expired", true, "", "accounts.google.com", -1, "google_token_expired"},
      {"untrusted certificate", false, "", "accounts.google.com", 3600, "invalid_google_token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared first so that the faked time is in force before the provider and verifier exist and
    // outlasts both, as locals are destroyed in reverse order.
    ScopedFakeClock clock(0, 1'700'000'000.0);
    FakeGoogleProvider provider(c.trusted);
    provider.audience = c.audience;
    provider.issuer = c.issuer;
    provider.exp_offset_sec = c.exp_offset;
    GoogleTokenVerifier verifier(provider.config());
    std::optional<Dictionary> checked;
    verifier.check_id_token("idtok.77", [&](const Dictionary& d) { checked = d; });
    testing::until(
        [&] {
          provider.poll();
          verifier.poll();
        },
        [&] { return checked.has_value(); });
    ASSERT_TRUE(checked);
    if (c.reason) {
      // Whole dictionaries are compared, so a refusal may carry nothing besides ok and reason. A
      // failed lookup gives the same reason as a foreign audience.
      EXPECT_EQ(*checked, (Dictionary{{"ok", false}, {"reason", c.reason}}));
    } else {
      EXPECT_EQ(checked->get("ok"), Variant(true));
      EXPECT_EQ(checked->get("sub"), Variant("77"));
      EXPECT_EQ(checked->get("email"), Variant("player@example.org"));
    }
  }
}

// Of the six members, the nested object and the null are dropped, leaving four that keep their
// JSON types. A body whose top level is not an object yields an empty Dictionary.
TEST(GoogleTokenVerifierTest, ClaimsFromJsonKeepTopLevelScalarsOfAnObjectOnly) {
  const Dictionary claims = GoogleTokenVerifier::claims_from_json(
      R"({"sub":"1","exp":1700000000,"ratio":0.5,"ok":true,"nested":{"a":1},"n":null})");
  EXPECT_EQ(claims.size(), 4u);
  EXPECT_EQ(claims.get("sub"), Variant("1"));
  EXPECT_EQ(claims.get("exp"), Variant(1700000000));
  EXPECT_EQ(claims.get("ratio"), Variant(0.5));
  EXPECT_EQ(claims.get("ok"), Variant(true));
  for (const char* body : {"[1,2]", "\"text\"", "not json", ""}) {
    SCOPED_TRACE(body);
    EXPECT_TRUE(GoogleTokenVerifier::claims_from_json(body).empty());
  }
}

} // namespace
} // namespace kasdor
