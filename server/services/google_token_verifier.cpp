/*
 * Looks up an ID token's claims over HTTP and, for a full check, validates them locally before
 * answering. check_id_token wraps its caller's callback and goes through fetch_claims, so both
 * share one request path and one failure value, the empty dictionary. Requests that could not
 * start wait in a list that poll() answers before it polls the HTTP client, so callers must keep
 * calling poll().
 */
#include "server/services/google_token_verifier.hpp"

#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/http/http_client.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/google_auth_system.hpp"

namespace kasdor {

using json = nlohmann::json;

GoogleTokenVerifier::GoogleTokenVerifier(GoogleAuthConfig config)
    : _config(std::move(config)),
      _http(std::make_unique<HttpClient>(TlsSettings{_config.ca_bundle_path})) {}

// Defined here because the header only forward-declares HttpClient, and unique_ptr needs the
// complete type to delete it.
GoogleTokenVerifier::~GoogleTokenVerifier() = default;

void GoogleTokenVerifier::fetch_claims(const std::string& id_token, Callback done) {
  HttpRequest request;
  request.method = "GET";
  request.url =
      _config.TOKENINFO_ENDPOINT + "?id_token=" + GoogleAuthSystem::percent_encode(id_token);
  // The lambda copies done instead of moving it, so the original is still usable below when send
  // returns false.
  const bool started = _http->send(request, [done](const HttpResponse& response) {
    if (response.result != HttpResult::OK || response.status != 200) {
      Log::warn("GoogleTokenVerifier: tokeninfo rejeitou o id_token (result " +
                std::to_string(static_cast<int>(response.result)) + ", http " +
                std::to_string(response.status) + ")");
      if (done)
        done(Dictionary{});
      return;
    }
    if (done)
      done(claims_from_json(response.body));
  });
  if (!started)
    _not_started.push_back(std::move(done));
}

void GoogleTokenVerifier::check_id_token(const std::string& id_token, Callback done) {
  // A failed lookup arrives as empty claims and goes through the same validation.
  fetch_claims(id_token, [this, done = std::move(done)](const Dictionary& claims) {
    Dictionary checked = GoogleAuthSystem::validate_claims(
        claims, _config.CLIENT_ID, Clock::unix_seconds_int(), _config.VALID_ISSUERS);
    if (readers::read_bool(checked, "ok")) {
      checked = RequestResult::ok();
      for (std::size_t i = 0; i < claims.size(); ++i) {
        // A claim named "ok" is skipped so that the response cannot overwrite the verdict.
        if (claims.key_at(i) != "ok")
          checked.set(claims.key_at(i), claims.value_at(i));
      }
    }
    if (done)
      done(checked);
  });
}

void GoogleTokenVerifier::poll() {
  std::vector<Callback> failed;
  // Swapping first lets a callback start another fetch without changing the list being walked; if
  // that one cannot start, it waits for the next poll().
  failed.swap(_not_started);
  for (auto& callback : failed) {
    if (callback)
      callback(Dictionary{});
  }
  _http->poll();
}

std::size_t GoogleTokenVerifier::pending() const { return _http->pending() + _not_started.size(); }

Dictionary GoogleTokenVerifier::claims_from_json(const std::string& body) {
  // With exceptions turned off, malformed text yields a discarded value instead of throwing.
  const json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return {};
  Dictionary claims;
  // Nulls, arrays and nested objects are dropped: {"a": "x", "b": 5, "c": [1]} gives only a and b.
  for (const auto& [key, value] : parsed.items()) {
    if (value.is_string()) {
      claims.set(key, value.get<std::string>());
    } else if (value.is_number_integer()) {
      claims.set(key, value.get<std::int64_t>());
    } else if (value.is_number_float()) {
      claims.set(key, value.get<double>());
    } else if (value.is_boolean()) {
      claims.set(key, value.get<bool>());
    }
  }
  return claims;
}

} // namespace kasdor
