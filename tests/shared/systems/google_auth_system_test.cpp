/*
 * Checks the text side of a Google sign-in: building the authorization address and the token
 * request, reading the browser's redirect and judging the identity claims. These are pure string
 * and dictionary steps, with the configuration, current time and accepted issuers passed in, so no
 * network or clock is involved.
 */
#include "shared/systems/google_auth_system.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

// The values contain a slash and a plus on purpose, because both need escaping in a form body.
GoogleAuthConfig test_config() {
  GoogleAuthConfig config;
  config.CLIENT_ID = "123-abc.apps.example";
  config.CLIENT_SECRET = "s3cr/t+x";
  config.AUTH_ENDPOINT = "https://auth.example/o/oauth2/v2/auth";
  return config;
}

TEST(GoogleAuthSystemTest, AuthorizationAddressCarriesEveryParameterEncodedInOrder) {
  const std::string url = GoogleAuthSystem::build_auth_url(
      test_config(), "http://127.0.0.1:53789", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
      "st~ate value");
  // The comparison is on the whole string, so parameter order is fixed too. A space becomes %20,
  // not a plus, and the tilde stays as it is because it is an unreserved character.
  EXPECT_EQ(url, "https://auth.example/o/oauth2/v2/auth?client_id=123-abc.apps.example"
                 "&redirect_uri=http%3A%2F%2F127.0.0.1%3A53789&response_type=code"
                 "&scope=openid%20email&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
                 "&code_challenge_method=S256&state=st~ate%20value");
}

TEST(GoogleAuthSystemTest, TokenExchangeFormEncodesEveryValueButTheGrantType) {
  // The slash and plus in the code must be escaped: a bare plus in a form body would be read back
  // as a space.
  EXPECT_EQ(GoogleAuthSystem::build_token_exchange_body(test_config(), "4/0Ab+c", "verif_ier",
                                                        "http://127.0.0.1:53790"),
            "code=4%2F0Ab%2Bc&client_id=123-abc.apps.example&client_secret=s3cr%2Ft%2Bx"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A53790&grant_type=authorization_code"
            "&code_verifier=verif_ier");
}

TEST(GoogleAuthSystemTest, PercentCodingRoundTripsUtf8AndLeavesMalformedEscapes) {
  // Encoding works byte by byte, so the two-byte UTF-8 letter yields two escapes.
  EXPECT_EQ(GoogleAuthSystem::percent_encode("a é/~"), "a%20%C3%A9%2F~");
  // Decoding accepts lower-case hex digits as well, here %2f, although encoding writes upper case.
  EXPECT_EQ(GoogleAuthSystem::percent_decode("a%20%C3%A9%2f~"), "a é/~");
  EXPECT_EQ(GoogleAuthSystem::percent_decode("100%"), "100%");
  // An escape with non-hex digits or cut short by the end is copied through as text and is not
  // treated as an error.
  EXPECT_EQ(GoogleAuthSystem::percent_decode("%zz%4"), "%zz%4");
}

TEST(GoogleAuthSystemTest, RedirectRequestLines) {
  struct Case {
    const char* what;
    const char* line;
    bool parses;
    const char* code;
    const char* state;
  };
  // Only a GET whose query carries a code parses. In the row with odd pieces, "=x" has no name and
  // "flag" has no value, so both are skipped, and the second code, b, replaces a. A denial, the
  // browser's own icon request and a truncated line all give an empty dictionary.
  const Case cases[] = {
      {"encoded code", "GET /?state=abc&code=4%2F0AX HTTP/1.1", true, "4/0AX", "abc"},
      {"state missing reads as empty", "GET /?code=xyz HTTP/1.1", true, "xyz", ""},
      {"later parameter wins, odd pieces skipped", "GET /?code=a&=x&flag&code=b&state=s HTTP/1.1",
       true, "b", "s"},
      {"denial", "GET /?error=access_denied HTTP/1.1", false, "", ""},
      {"page icon", "GET /favicon.ico HTTP/1.1", false, "", ""},
      {"not a GET", "POST /?code=abc&state=s HTTP/1.1", false, "", ""},
      {"empty line", "", false, "", ""},
      {"method only", "GET", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Dictionary parsed = GoogleAuthSystem::parse_redirect_request(c.line);
    // An empty dictionary is the only sign of failure, so there are no fields left to check.
    if (!c.parses) {
      EXPECT_TRUE(parsed.empty());
      continue;
    }
    EXPECT_EQ(parsed.get("code").to_string(), c.code);
    EXPECT_EQ(parsed.get("state").to_string(), c.state);
  }
}

TEST(GoogleAuthSystemTest, ClaimChecks) {
  // A fixed time keeps the expiry rows independent of when the test runs.
  constexpr std::int64_t NOW = 1'700'000'000;
  const std::vector<std::string> issuers = {"https://accounts.google.com", "accounts.google.com"};
  // Takes each claim as a Variant so that a row can give exp as a number, as text or not at all.
  const auto claims = [](Variant aud, Variant iss, Variant exp) {
    Dictionary d{{"sub", "1098"},
                 {"email", "p@example.org"},
                 {"aud", std::move(aud)},
                 {"iss", std::move(iss)}};
    // Nil leaves the key out entirely, which is how the "missing exp" row gets claims without one.
    if (!exp.is_nil())
      d.set("exp", std::move(exp));
    return d;
  };
  struct Case {
    const char* what;
    Dictionary claims;
    const char* client_id;
    const char* reason; // nullptr: passes
  };
  // Expiry is inclusive: exp equal to NOW passes and ten seconds earlier fails. An exp that is
  // missing, not a number or infinite counts as expired, so bad data cannot grant unlimited time.
  // A wrong audience, issuer or subject gives the other reason, "invalid_google_token".
  const Case cases[] = {
      {"an hour ahead, exp as text",
       claims("cid", "https://accounts.google.com", std::to_string(NOW + 3600)), "cid", nullptr},
      {"bare issuer, exp as number", claims("cid", "accounts.google.com", NOW + 3600), "cid",
       nullptr},
      {"exp this very second", claims("cid", "accounts.google.com", NOW), "cid", nullptr},
      {"foreign audience", claims("other", "accounts.google.com", NOW + 3600), "cid",
       "invalid_google_token"},
      {"foreign issuer", claims("cid", "https://evil.example", NOW + 3600), "cid",
       "invalid_google_token"},
      {"no audience and no configured id", claims("", "accounts.google.com", NOW + 3600), "",
       "invalid_google_token"},
      {"ten seconds late", claims("cid", "accounts.google.com", NOW - 10), "cid",
       "google_token_expired"},
      {"missing exp", claims("cid", "accounts.google.com", Variant()), "cid",
       "google_token_expired"},
      {"exp not a number", claims("cid", "accounts.google.com", "soon"), "cid",
       "google_token_expired"},
      {"exp without bound", claims("cid", "accounts.google.com", "inf"), "cid",
       "google_token_expired"},
      {"empty claims", Dictionary{}, "cid", "invalid_google_token"},
      {"empty subject",
       Dictionary{{"sub", ""}, {"aud", "cid"}, {"iss", "accounts.google.com"}, {"exp", NOW + 60}},
       "cid", "invalid_google_token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Dictionary result =
        GoogleAuthSystem::validate_claims(c.claims, c.client_id, NOW, issuers);
    if (c.reason == nullptr) {
      // Success hands back only sub and email next to ok; the audience, issuer and expiry are not
      // passed on.
      EXPECT_EQ(result, (Dictionary{{"ok", true}, {"sub", "1098"}, {"email", "p@example.org"}}));
    } else {
      EXPECT_EQ(result, (Dictionary{{"ok", false}, {"reason", c.reason}}));
    }
  }
}

} // namespace
} // namespace kasdor
