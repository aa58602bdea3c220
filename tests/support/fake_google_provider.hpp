/*
 * Plays both outside parties of a sign-in with a code challenge. The authorization endpoint stores
 * the challenge and redirect address under a new code and sends the code back in a redirect; the
 * token endpoint accepts that code once, if the verifier hashes to the stored challenge, and
 * answers an ID token with the subject inside; the token-information endpoint reads the subject
 * back out of it. Public fields are read as a request is handled, so a change takes effect from
 * the next request. The browser polls the provider and its own HTTP client in one loop, so no
 * second thread is needed.
 */
#pragma once

// A stand-in for the provider on 127.0.0.1 over HTTPS, with a certificate from a CA made at
// test time: the authorization, token and token-information endpoints, plus a scripted
// browser that follows the authorization redirect to the loopback listener.

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/http_client.hpp"
#include "platform/http/http_server.hpp"
#include "platform/http/tcp_stream.hpp"
#include "shared/config/google_auth_config.hpp"
#include "shared/systems/google_auth_system.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/test_tls.hpp"

namespace kasdor::test_google {

// The S256 code challenge: SHA-256 in URL-safe base64 without padding. The 32 digest bytes encode
// to 44 characters, the last one '=', so the result has 43.
inline std::string s256(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  unsigned char b64[64];
  const int n = EVP_EncodeBlock(b64, digest, sizeof digest);
  std::string out(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n));
  for (char& c : out)
    c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!out.empty() && out.back() == '=')
    out.pop_back();
  return out;
}

// Splits at '&' and then at the first '=', so "/a?x=1&y=b=c&z" gives x "1" and y "b=c"; z has no
// '=' and is dropped. A repeated name keeps its last value, and a target without '?' gives an
// empty map.
inline std::map<std::string, std::string> query_of(const std::string& target) {
  std::map<std::string, std::string> out;
  const auto q = target.find('?');
  if (q == std::string::npos)
    return out;
  std::string rest = target.substr(q + 1);
  std::size_t start = 0;
  while (start <= rest.size()) {
    auto end = rest.find('&', start);
    if (end == std::string::npos)
      end = rest.size();
    const std::string piece = rest.substr(start, end - start);
    const auto eq = piece.find('=');
    if (eq != std::string::npos) {
      // Decoding comes after splitting, so an encoded '&' or '=' inside a value does not cut it.
      out[GoogleAuthSystem::percent_decode(piece.substr(0, eq))] =
          GoogleAuthSystem::percent_decode(piece.substr(eq + 1));
    }
    start = end + 1;
  }
  return out;
}

class FakeGoogleProvider {
public:
  // What the endpoints answer; tests change these between steps.
  std::string client_id = "kasdor-test-client";
  std::string client_secret = "kasdor-test-secret-0123456789abcdef";
  std::string subject = "109876543210";
  std::string email = "player@example.org";
  std::string audience; // empty: the client id
  std::string issuer = "https://accounts.google.com";
  // A fixed clock for the expiry in the token information: with the default offset, exp is
  // "1700003600". A negative offset puts the expiry before this time.
  double now_unix = 1'700'000'000.0;
  long exp_offset_sec = 3600;
  int token_status = 200;
  bool token_omits_id_token = false;
  bool deny_authorization = false;
  std::string state_override; // non-empty: the redirect carries this state instead

  int tokeninfo_requests = 0;
  int token_requests = 0;
  std::string last_token_form;

  // trusted_ca: whose certificate the server presents; untrusted: a stranger's.
  explicit FakeGoogleProvider(bool trusted = true) {
    // config() names the bundle of _ca in both cases, so a client that verifies against it refuses
    // a certificate issued by _stranger.
    const auto issued = (trusted ? _ca : _stranger).issue();
    // Port 0 lets the system choose a free port, which base() then reads. The handler captures
    // this, so the provider must stay at its address while it serves.
    _server.listen_loopback(
        0, [this](const HttpServerRequest& r) { return handle(r); },
        TlsServerSettings{issued.certificate_chain_pem, issued.private_key_pem});
  }

  std::string base() const { return "https://127.0.0.1:" + std::to_string(_server.port()); }

  // A snapshot: changing client_id or client_secret afterwards makes the endpoints refuse a
  // configuration taken earlier.
  GoogleAuthConfig config() const {
    GoogleAuthConfig c;
    c.CLIENT_ID = client_id;
    c.CLIENT_SECRET = client_secret;
    c.AUTH_ENDPOINT = base() + "/o/oauth2/v2/auth";
    c.TOKEN_ENDPOINT = base() + "/token";
    c.TOKENINFO_ENDPOINT = base() + "/tokeninfo";
    c.ca_bundle_path = _ca.bundle_path();
    return c;
  }

  void poll() { _server.poll(); }

  // The ID token the token endpoint hands out for the current subject.
  std::string id_token_for_subject() const { return "idtok." + subject; }

private:
  HttpServerResponse json_answer(int status, const nlohmann::json& body) {
    return {status, {{"Content-Type", "application/json"}}, body.dump()};
  }

  HttpServerResponse handle(const HttpServerRequest& r) {
    const std::string path = r.target.substr(0, r.target.find('?'));
    if (path == "/o/oauth2/v2/auth")
      return authorize(query_of(r.target));
    // The leading '?' lets query_of read the form body as if it were a query.
    if (path == "/token" && r.method == "POST")
      return token(query_of("?" + r.body));
    if (path == "/tokeninfo" && r.method == "GET")
      return tokeninfo(query_of(r.target));
    return json_answer(404, {{"error", "not_found"}});
  }

  HttpServerResponse authorize(std::map<std::string, std::string> q) {
    const std::string redirect = q["redirect_uri"];
    std::string location;
    // A parameter left out reads as an empty string and fails its comparison. Refusal is still a
    // redirect, and it carries the request's own state even when state_override is set.
    if (deny_authorization || q["client_id"] != client_id || q["code_challenge_method"] != "S256" ||
        q["response_type"] != "code") {
      location = redirect + "/?error=access_denied&state=" + q["state"];
    } else {
      // The first code is "4/code+1". It is stored in this plain form and percent-encoded only in
      // the redirect, so the token request must decode to exactly this text.
      const std::string code = "4/code+" + std::to_string(++_codes);
      _challenges[code] = {q["code_challenge"], redirect};
      const std::string state = state_override.empty() ? q["state"] : state_override;
      location = redirect + "/?state=" + GoogleAuthSystem::percent_encode(state) +
                 "&code=" + GoogleAuthSystem::percent_encode(code) + "&scope=openid";
    }
    return {302, {{"Location", location}}, ""};
  }

  HttpServerResponse token(std::map<std::string, std::string> form) {
    ++token_requests;
    const auto it = _challenges.find(form["code"]);
    // The lookup is tested first because the later comparisons read through the iterator.
    const bool valid = it != _challenges.end() && form["client_id"] == client_id &&
                       form["client_secret"] == client_secret &&
                       form["grant_type"] == "authorization_code" &&
                       form["redirect_uri"] == it->second.second &&
                       s256(form["code_verifier"]) == it->second.first;
    // A failed attempt uses the code up too: after a wrong verifier, a retry with the right one
    // gets invalid_grant.
    if (it != _challenges.end())
      _challenges.erase(it); // codes are single-use
    if (!valid)
      return json_answer(400, {{"error", "invalid_grant"}});
    // Reached only with a valid grant, so a wrong secret answers 400 whatever token_status says.
    if (token_status != 200)
      return json_answer(token_status, {{"error", "invalid_request"}});
    if (token_omits_id_token)
      return json_answer(200, {{"access_token", "at"}});
    return json_answer(200, {{"id_token", id_token_for_subject()}, {"token_type", "Bearer"}});
  }

  HttpServerResponse tokeninfo(std::map<std::string, std::string> q) {
    ++tokeninfo_requests;
    const std::string token = q["id_token"];
    if (token.rfind("idtok.", 0) != 0)
      return json_answer(400, {{"error", "invalid_token"}});
    // The subject comes from the token, past the six characters of "idtok.", so a token handed out
    // earlier keeps its subject after the field changes.
    return json_answer(200, {{"sub", token.substr(6)},
                             {"aud", audience.empty() ? client_id : audience},
                             {"iss", issuer},
                             {"exp", std::to_string(static_cast<long>(now_unix) + exp_offset_sec)},
                             {"email", email},
                             {"email_verified", "true"}});
  }

  test_tls::TestCa _ca;
  test_tls::TestCa _stranger{"Stranger CA"};
  HttpServer _server;
  int _codes = 0;
  // Code to its challenge (first) and redirect address (second), from authorization until the code
  // is presented.
  std::map<std::string, std::pair<std::string, std::string>> _challenges;
};

// Follows an authorization address like a browser: asks the provider, then takes the redirect
// to the loopback listener. Also sends arbitrary request lines to the listener.
class ScriptedBrowser {
public:
  explicit ScriptedBrowser(FakeGoogleProvider& provider, const std::string& ca_bundle)
      : _provider(provider), _http(TlsSettings{ca_bundle}) {}

  // The Location the provider answered for the address, or empty.
  std::string authorize(const std::string& auth_url) {
    std::optional<HttpResponse> got;
    if (!_http.send({"GET", auth_url, {}, {}}, [&](const HttpResponse& r) { got = r; }))
      return {};
    testing::until(
        [&] {
          _provider.poll();
          _http.poll();
        },
        [&] { return got.has_value(); });
    // The wait can end with no answer, so got is tested before its status.
    if (!got || got->status != 302)
      return {};
    return got->header("location");
  }

  // Opens a connection to the loopback address's port and sends one raw request head.
  static std::unique_ptr<TcpStream> send_raw(std::uint16_t port, const std::string& bytes) {
    auto stream = TcpStream::connect_loopback(port);
    // The bytes go out as given, so the caller supplies the line endings; a failed connection
    // returns null.
    if (stream)
      stream->write_all(bytes);
    return stream;
  }

  // "http://127.0.0.1:PORT/?query" to its port and its request line.
  static bool split_redirect(const std::string& location, std::uint16_t& port,
                             std::string& request_line) {
    const std::string prefix = "http://127.0.0.1:";
    if (location.rfind(prefix, 0) != 0)
      return false;
    const auto slash = location.find('/', prefix.size());
    if (slash == std::string::npos)
      return false;
    port = static_cast<std::uint16_t>(std::stoi(location.substr(prefix.size(), slash)));
    request_line = "GET " + location.substr(slash) + " HTTP/1.1";
    return true;
  }

private:
  // Held by reference: the provider must outlive the browser.
  FakeGoogleProvider& _provider;
  HttpClient _http;
};

} // namespace kasdor::test_google
