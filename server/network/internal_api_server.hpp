#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unordered_map>

#include "platform/variant.hpp"
#include "platform/worker_pool.hpp"
#include "server/managers/account_manager.hpp"

namespace kasdor {

class TcpListener;
class TcpStream;
class SignInThrottle;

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
  // A shorter shared secret could be guessed; the API does not start with one.
  static constexpr std::size_t MIN_SECRET_CHARACTERS = 32;
  static constexpr std::string_view SECRET_SETTING = "KASDOR_INTERNAL_API_SECRET";
  // A wrong secret is answered only after this, so guesses cannot come fast; the connection
  // keeps its slot meanwhile, so at most MAX_WAITING_CONNECTIONS guesses are under way.
  static constexpr std::int64_t WRONG_SECRET_DELAY_MS = 1000;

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

  // The password workers and the failed sign-in limits, shared with the login server so an
  // account is slowed down on both doors. Without them the API makes its own at start.
  void share_password_guard(std::shared_ptr<WorkerPool> workers,
                            std::shared_ptr<SignInThrottle> throttle);

  // Listens on 127.0.0.1:port (0 picks a free port, for tests). False, with an error naming
  // the setting, for a secret of fewer than MIN_SECRET_CHARACTERS characters.
  bool start(int port, std::string secret);
  void stop();
  bool is_listening() const;
  std::uint16_t port() const;
  std::size_t waiting_connections() const { return _waiting.size(); }
  // Connections refused for a wrong secret whose answer is still held back.
  std::size_t held_refusals() const { return _refusing.size(); }
  // Once per frame.
  void poll();

private:
  // Status and body for an authorized request other than a login, which poll() hands to the
  // password workers instead.
  std::pair<int, Dictionary> answer(const ParsedRequest& request) const;
  struct Waiting {
    std::unique_ptr<TcpStream> stream;
    std::string bytes;
    double accepted_at = 0.0;
  };
  static AccountManager::Staged stage_login(const Dictionary& body);
  static Dictionary route_account_by_google(const Dictionary& body);
  // Answers a login through the workers; the connection waits in `_answering` meanwhile.
  void start_login(std::unique_ptr<TcpStream> stream, const ParsedRequest& request);

  struct Refusing {
    std::unique_ptr<TcpStream> stream;
    std::int64_t answer_at_ms = 0;
  };
  // A login that the sign-in limits hold back until its instant comes.
  struct HeldLogin {
    std::unique_ptr<TcpStream> stream;
    AccountManager::Staged staged;
    std::int64_t due_ms = 0;
  };
  // Answers the held-back refusals that are due.
  void answer_refusals();
  void release_held();
  void check_password(std::unique_ptr<TcpStream> stream, AccountManager::Staged staged);

  std::unique_ptr<TcpListener> _listener;
  std::string _secret;
  std::vector<Waiting> _waiting;
  std::vector<Refusing> _refusing;
  std::vector<HeldLogin> _held;
  std::unordered_map<WorkerPool::JobId, std::unique_ptr<TcpStream>> _answering;
  std::shared_ptr<WorkerPool> _workers;
  std::shared_ptr<SignInThrottle> _throttle;
  // Changes at every stop, so an answer that outlived its server is dropped.
  std::shared_ptr<int> _generation = std::make_shared<int>(0);
};

} // namespace kasdor
