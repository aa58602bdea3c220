#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

class TcpListener;
class TcpStream;

// A small HTTP/1.1 service with JSON bodies on 127.0.0.1 for a companion service on the same
// machine: "/api/login" and "/api/account_by_google". Every request must carry the deployment's
// shared secret in "X-Internal-Secret". One request per connection, answered and closed.
class InternalApiServer {
public:
  static constexpr double READ_TIMEOUT_SEC = 10.0;
  static constexpr std::string_view HEADER_TERMINATOR = "\r\n\r\n";
  // Ceilings, so that no client can hold memory or slots without bound.
  static constexpr std::size_t MAX_HEAD_BYTES = 8 * 1024;
  static constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;
  static constexpr std::size_t MAX_WAITING_CONNECTIONS = 16;

  struct ParsedRequest {
    std::string method;
    std::string path;
    Dictionary headers; // lower-case trimmed name -> trimmed value, later ones replace
    std::string body;
  };
  enum class Parse {
    INCOMPLETE, // wait for more bytes
    COMPLETE,
    REFUSED, // over a ceiling or a malformed Content-Length: close without an answer
  };
  static Parse parse_request(std::string_view bytes, ParsedRequest& out);
  // Constant time over the offered value; an empty configured secret never matches.
  static bool secret_matches(std::string_view configured, std::string_view offered);
  // A port setting: a whole number in 1..65535, nothing else.
  static std::optional<std::uint16_t> parse_port(std::string_view text);

  // The all-in-one host's rule: the API runs only when both settings are non-empty and the port
  // is a whole number in 1..65535. Null when it does not run; prints or logs the host's lines.
  static std::unique_ptr<InternalApiServer> start_for_host(std::string_view port_text,
                                                           std::string_view secret);

  InternalApiServer();
  ~InternalApiServer();
  InternalApiServer(const InternalApiServer&) = delete;
  InternalApiServer& operator=(const InternalApiServer&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port, for tests).
  bool start(int port, std::string secret);
  void stop();
  bool is_listening() const;
  std::uint16_t port() const;
  std::size_t waiting_connections() const { return _waiting.size(); }
  // Once per frame.
  void poll();

  // Status and body for a whole request (the secret check included).
  std::pair<int, Dictionary> answer(const ParsedRequest& request) const;

private:
  struct Waiting {
    std::unique_ptr<TcpStream> stream;
    std::string bytes;
    double accepted_at = 0.0;
  };
  static Dictionary route_login(const Dictionary& body);
  static Dictionary route_account_by_google(const Dictionary& body);

  std::unique_ptr<TcpListener> _listener;
  std::string _secret;
  std::vector<Waiting> _waiting;
};

} // namespace kasdor
