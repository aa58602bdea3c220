#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kasdor {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Where TLS peers are checked against: the system's CA store, or one PEM bundle (tests).
struct TlsSettings {
  std::string ca_bundle_path;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url; // https only
  HttpHeaders headers;
  std::string body;
};

// Transport outcome of a request; `status` and `body` hold only with OK.
enum class HttpResult : int {
  OK = 0,
  RESOLVE_FAILED = 1,
  CONNECT_FAILED = 2,
  TLS_FAILED = 3,
  SEND_FAILED = 4,
  RECEIVE_FAILED = 5,
  TIMED_OUT = 6,
};

struct HttpResponse {
  HttpResult result = HttpResult::OK;
  int status = 0;
  HttpHeaders headers; // names in lower case
  std::string body;

  // The first header of that lower-case name, empty when absent.
  std::string header(const std::string& lower_name) const;
};

// Asynchronous HTTPS client driven by poll() from the main loop; no threads of its own. The TLS
// peer is always verified, host name included. Callbacks run inside poll(); requests still
// running when the client is destroyed end without a callback.
class HttpClient {
public:
  using Callback = std::function<void(const HttpResponse&)>;
  static constexpr std::size_t MAX_BODY_BYTES = 1024 * 1024;
  static constexpr int DEFAULT_TIMEOUT_MS = 30000;

  explicit HttpClient(TlsSettings tls = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // False when the request cannot be started: not an https address, or no usable CA store.
  bool send(const HttpRequest& request, Callback done);
  void poll();
  // Requests started and not yet called back.
  std::size_t pending() const;
  void set_timeout_ms(int timeout_ms);

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Splits an https address into host, port and target ("/path?query"); false when malformed.
struct HttpsUrl {
  std::string host;
  std::uint16_t port = 443;
  std::string target = "/";
};
bool parse_https_url(const std::string& url, HttpsUrl& out);

} // namespace kasdor
