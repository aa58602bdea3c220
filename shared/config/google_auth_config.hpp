#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasdor {

// Provider sign-in settings, read once at start from the deployment's environment. The client
// identifier and secret are the deployment's own; nothing secret has a built-in value.
struct GoogleAuthConfig {
  std::string CLIENT_ID;
  std::string CLIENT_SECRET;
  std::string AUTH_ENDPOINT = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string TOKEN_ENDPOINT = "https://oauth2.googleapis.com/token";
  std::string TOKENINFO_ENDPOINT = "https://oauth2.googleapis.com/tokeninfo";
  std::string SCOPE = "openid email";
  std::vector<std::string> VALID_ISSUERS = {"https://accounts.google.com", "accounts.google.com"};
  // PEM bundle the provider's TLS certificates are checked against; empty: the system store.
  std::string ca_bundle_path;

  // Provider sign-in is on only with both the identifier and the secret.
  bool is_configured() const { return !CLIENT_ID.empty() && !CLIENT_SECRET.empty(); }

  // Names of the settings; an unset or empty variable keeps the default.
  static constexpr std::string_view ENV_CLIENT_ID = "KASDOR_GOOGLE_CLIENT_ID";
  static constexpr std::string_view ENV_CLIENT_SECRET = "KASDOR_GOOGLE_CLIENT_SECRET";
  static constexpr std::string_view ENV_AUTH_ENDPOINT = "KASDOR_GOOGLE_AUTH_ENDPOINT";
  static constexpr std::string_view ENV_TOKEN_ENDPOINT = "KASDOR_GOOGLE_TOKEN_ENDPOINT";
  static constexpr std::string_view ENV_TOKENINFO_ENDPOINT = "KASDOR_GOOGLE_TOKENINFO_ENDPOINT";
  // Comma-separated.
  static constexpr std::string_view ENV_VALID_ISSUERS = "KASDOR_GOOGLE_ISSUERS";
  static constexpr std::string_view ENV_CA_BUNDLE = "KASDOR_TLS_CA_BUNDLE";

  using Lookup = std::function<std::optional<std::string>(std::string_view name)>;
  // An endpoint that is not an https address is refused with a warning and left empty, so
  // that the requests to it cannot start.
  static GoogleAuthConfig from_lookup(const Lookup& lookup);
  static GoogleAuthConfig from_environment();
};

} // namespace kasdor
