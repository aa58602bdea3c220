#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/config/google_auth_config.hpp"

namespace kasdor {

// Provider sign-in rules shared by client and server: the authorization address, the code
// exchange form, the loopback redirect's request line and the check of a token's claims.
class GoogleAuthSystem {
public:
  // Every byte outside RFC 3986's unreserved characters as %XX (upper-case hex).
  static std::string percent_encode(std::string_view text);
  // %XX sequences decoded; malformed ones stay as they are.
  static std::string percent_decode(std::string_view text);

  static std::string build_auth_url(const GoogleAuthConfig& config, std::string_view redirect_uri,
                                    std::string_view code_challenge, std::string_view state);
  static std::string build_token_exchange_body(const GoogleAuthConfig& config,
                                               std::string_view code,
                                               std::string_view code_verifier,
                                               std::string_view redirect_uri);
  // {code, state} from "GET /?code=...&state=... HTTP/1.1", or empty.
  static Dictionary parse_redirect_request(std::string_view request_line);
  // {ok: true, sub, email} or {ok: false, reason}.
  static Dictionary validate_claims(const Dictionary& claims, std::string_view client_id,
                                    std::int64_t now_unix_sec,
                                    const std::vector<std::string>& valid_issuers);

  // A claim as text: strings as they are, integers in decimal, anything else empty.
  static std::string claim_text(const Dictionary& claims, std::string_view key);
};

} // namespace kasdor
