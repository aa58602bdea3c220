/*
 * Checks how the Google sign-in settings are read through a lookup function. The load helper wraps
 * a map as that lookup, so the tests never touch the process environment. One test covers when
 * sign-in counts as configured, the other how endpoints, issuers and the CA path are taken over or
 * refused.
 */
#include "shared/config/google_auth_config.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/log.hpp"

namespace kasdor {
namespace {

GoogleAuthConfig load(std::map<std::string, std::string> env) {
  return GoogleAuthConfig::from_lookup([&](std::string_view name) -> std::optional<std::string> {
    const auto it = env.find(std::string(name));
    if (it == env.end())
      return std::nullopt;
    return it->second;
  });
}

TEST(GoogleAuthConfigTest, SignInIsOffUntilBothIdentifierAndSecretAreSet) {
  EXPECT_FALSE(load({}).is_configured());
  EXPECT_FALSE(load({{"KASDOR_GOOGLE_CLIENT_ID", "cid"}}).is_configured());
  EXPECT_FALSE(load({{"KASDOR_GOOGLE_CLIENT_SECRET", "sec"}}).is_configured());
  EXPECT_TRUE(load({{"KASDOR_GOOGLE_CLIENT_ID", "cid"}, {"KASDOR_GOOGLE_CLIENT_SECRET", "sec"}})
                  .is_configured());
}

TEST(GoogleAuthConfigTest, ReadsEverySettingAndRefusesPlainHttpEndpoints) {
  // The capture must exist before load runs, because the refusal is logged while the settings are
  // read.
  ScopedLogCapture log;
  const GoogleAuthConfig config = load({
      {"KASDOR_GOOGLE_AUTH_ENDPOINT", "https://127.0.0.1:4443/o/oauth2/v2/auth"},
      {"KASDOR_GOOGLE_TOKEN_ENDPOINT", "http://127.0.0.1:4443/token"},
      {"KASDOR_GOOGLE_TOKENINFO_ENDPOINT", "https://127.0.0.1:4443/tokeninfo"},
      {"KASDOR_GOOGLE_ISSUERS", " https://issuer.test , issuer.test,"},
      {"KASDOR_TLS_CA_BUNDLE", "/tmp/ca.pem"},
  });
  EXPECT_EQ(config.AUTH_ENDPOINT, "https://127.0.0.1:4443/o/oauth2/v2/auth");
  // A plain http address is dropped to empty, not kept, and the log names the variable.
  EXPECT_EQ(config.TOKEN_ENDPOINT, "");
  EXPECT_TRUE(log.contains("KASDOR_GOOGLE_TOKEN_ENDPOINT is not an https address"));
  EXPECT_EQ(config.TOKENINFO_ENDPOINT, "https://127.0.0.1:4443/tokeninfo");
  // The list is split at commas and trimmed, and the empty piece after the last comma is dropped.
  EXPECT_EQ(config.VALID_ISSUERS, (std::vector<std::string>{"https://issuer.test", "issuer.test"}));
  EXPECT_EQ(config.ca_bundle_path, "/tmp/ca.pem");
  EXPECT_EQ(config.SCOPE, "openid email");
}

} // namespace
} // namespace kasdor
