/*
 * Builds the texts of an OAuth sign-in with PKCE and reads back what the provider returns.
 * build_auth_url starts the sign-in, parse_redirect_request takes the code from the redirect,
 * build_token_exchange_body trades it for a token, and validate_claims judges the claims of that
 * token. Nothing here sends a request or keeps state, so the caller carries the state and the code
 * verifier from one step to the next.
 */
#include "shared/systems/google_auth_system.hpp"

#include "platform/hex.hpp"
#include "shared/events/request_result.hpp"

#include <cmath>
#include <cstdlib>

namespace kasdor {

namespace {

// Plain ASCII ranges, independent of the locale; the bytes of a multi-byte UTF-8 character are all
// outside them.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Empty pieces are kept: "a&&b" gives three parts and an empty text gives one. The parts are views
// into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return parts;
}

// A claim read as a number: numbers as they are, numeric text parsed, anything else 0.
double claim_number(const Dictionary& claims, std::string_view key) {
  const Variant& value = claims.get(key);
  double number = 0.0;
  if (value.is_int()) {
    number = static_cast<double>(value.as_int());
  } else if (value.is_real()) {
    number = value.as_real();
  } else if (value.is_string()) {
    const std::string& text = value.as_string();
    char* end = nullptr;
    number = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end has to be the end of the text:
    // "123abc" counts as 0, not 123.
    if (text.empty() || end != text.c_str() + text.size())
      number = 0.0;
  }
  // An unbounded expiry would never lapse.
  return std::isfinite(number) ? number : 0.0;
}

} // namespace

std::string GoogleAuthSystem::percent_encode(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Without the unsigned cast a byte above 127 could be negative, and the shift below would
    // index outside HEX. Byte 0xE9 becomes "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 15]);
    }
  }
  return out;
}

std::string GoogleAuthSystem::percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so the last sign of "100%" is copied as it is. "%2F"
    // gives 2 * 16 + 15 = 47, a slash.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The values are encoded, while the endpoint is joined as it stands. S256 means that the challenge
// is the hash of the verifier that build_token_exchange_body sends later, so both must come from
// the same sign-in.
std::string GoogleAuthSystem::build_auth_url(const GoogleAuthConfig& config,
                                             std::string_view redirect_uri,
                                             std::string_view code_challenge,
                                             std::string_view state) {
  return config.AUTH_ENDPOINT + "?client_id=" + percent_encode(config.CLIENT_ID) +
         "&redirect_uri=" + percent_encode(redirect_uri) + "&response_type=code" +
         "&scope=" + percent_encode(config.SCOPE) +
         "&code_challenge=" + percent_encode(code_challenge) + "&code_challenge_method=S256" +
         "&state=" + percent_encode(state);
}

// OAuth expects the same redirect_uri here as in the authorization address.
std::string GoogleAuthSystem::build_token_exchange_body(const GoogleAuthConfig& config,
                                                        std::string_view code,
                                                        std::string_view code_verifier,
                                                        std::string_view redirect_uri) {
  return "code=" + percent_encode(code) + "&client_id=" + percent_encode(config.CLIENT_ID) +
         "&client_secret=" + percent_encode(config.CLIENT_SECRET) +
         "&redirect_uri=" + percent_encode(redirect_uri) +
         "&grant_type=authorization_code&code_verifier=" + percent_encode(code_verifier);
}

Dictionary GoogleAuthSystem::parse_redirect_request(std::string_view request_line) {
  const auto parts = split(request_line, ' ');
  if (parts.size() < 2 || parts[0] != "GET")
    return {};
  const std::string_view path = parts[1];
  const std::size_t question = path.find('?');
  if (question == std::string_view::npos)
    return {};
  Dictionary params;
  // The split comes before the decoding, so an encoded "&" or "=" inside a value cannot cut it:
  // "code=ab%26c" gives "ab&c".
  for (const std::string_view piece : split(path.substr(question + 1), '&')) {
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos || equals == 0)
      continue;
    params.set(percent_decode(piece.substr(0, equals)), percent_decode(piece.substr(equals + 1)));
  }
  if (!params.has("code"))
    return {};
  // A redirect without a state is returned too; comparing it with the one sent is up to the
  // caller.
  return Dictionary{{"code", params.get("code")}, {"state", params.get("state").to_string()}};
}

std::string GoogleAuthSystem::claim_text(const Dictionary& claims, std::string_view key) {
  const Variant& value = claims.get(key);
  if (value.is_string())
    return value.as_string();
  if (value.is_int())
    return std::to_string(value.as_int());
  return {};
}

// Works on claims already unpacked into a Dictionary; checking a token's signature is no part of
// it.
Dictionary GoogleAuthSystem::validate_claims(const Dictionary& claims, std::string_view client_id,
                                             std::int64_t now_unix_sec,
                                             const std::vector<std::string>& valid_issuers) {
  const std::string sub = claim_text(claims, "sub");
  if (claims.empty() || sub.empty())
    return RequestResult::refuse("invalid_google_token");
  // An empty configured audience must never match a token without one.
  const std::string aud = claim_text(claims, "aud");
  // claim_text gives an empty text for a list, so a token whose aud is a list is refused here.
  if (client_id.empty() || aud != client_id)
    return RequestResult::refuse("invalid_google_token");
  const std::string iss = claim_text(claims, "iss");
  bool issuer_ok = false;
  // An empty configured issuer is skipped, because a claim without usable text also reads as empty
  // and would match it. With an empty list every token is refused.
  for (const auto& valid : valid_issuers)
    issuer_ok = issuer_ok || (!valid.empty() && iss == valid);
  if (!issuer_ok)
    return RequestResult::refuse("invalid_google_token");
  // The second of expiry itself still passes: at 1000 an exp of 1000 is accepted and 999 is
  // refused. An unreadable exp counts as 0 and so is reported as expired, not as invalid.
  if (claim_number(claims, "exp") < static_cast<double>(now_unix_sec)) {
    return RequestResult::refuse("google_token_expired");
  }
  // The email may be empty; only sub is sure to hold text.
  return RequestResult::ok({{"sub", sub}, {"email", claim_text(claims, "email")}});
}

} // namespace kasdor
