#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/variant.hpp"
#include "shared/config/google_auth_config.hpp"

namespace kasdor {

class HttpClient;

// The login server's asynchronous lookup of an ID token's claims at the provider's
// token-information endpoint. Answers arrive through poll(), once per server frame.
class GoogleTokenVerifier {
public:
  // The claims object, or an empty dictionary on any failure.
  using Callback = std::function<void(const Dictionary& claims)>;

  explicit GoogleTokenVerifier(GoogleAuthConfig config);
  ~GoogleTokenVerifier();
  GoogleTokenVerifier(const GoogleTokenVerifier&) = delete;
  GoogleTokenVerifier& operator=(const GoogleTokenVerifier&) = delete;

  // Every call is answered exactly once from a later poll(), unless the verifier is destroyed
  // first; a request that cannot start answers the empty dictionary.
  void fetch_claims(const std::string& id_token, Callback done);
  // The whole server-side check: the lookup, then the claim rules against the configured
  // client identifier, the accepted issuers and the wall clock. Answers the claims with "ok"
  // true, or {ok: false, reason}.
  void check_id_token(const std::string& id_token, Callback done);
  void poll();
  std::size_t pending() const;

  // A JSON object's top-level texts, numbers and booleans; empty for anything but an object.
  static Dictionary claims_from_json(const std::string& body);

private:
  GoogleAuthConfig _config;
  std::unique_ptr<HttpClient> _http;
  std::vector<Callback> _not_started;
};

} // namespace kasdor
