#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/http_client.hpp"

namespace kasdor {

struct HttpServerRequest {
  std::string method;
  std::string target;  // path and query as sent
  HttpHeaders headers; // names in lower case
  std::string body;
};

struct HttpServerResponse {
  int status = 200;
  HttpHeaders headers;
  std::string body;
};

// PEM texts of the certificate chain (leaf first) and its private key.
struct TlsServerSettings {
  std::string certificate_chain_pem;
  std::string private_key_pem;
};

// A small HTTP/1.1 server on 127.0.0.1, plain or over TLS, driven by poll() from the main loop.
// One request per connection, answered by the handler and then closed.
class HttpServer {
public:
  using Handler = std::function<HttpServerResponse(const HttpServerRequest&)>;
  static constexpr std::size_t MAX_HEAD_BYTES = 8 * 1024;
  static constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;

  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port); false when it cannot listen or the TLS
  // material does not load.
  bool listen_loopback(std::uint16_t port, Handler handler,
                       std::optional<TlsServerSettings> tls = std::nullopt);
  std::uint16_t port() const;
  void poll();
  void close();

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

} // namespace kasdor
