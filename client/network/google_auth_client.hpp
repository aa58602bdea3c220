#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/config/google_auth_config.hpp"

namespace kasdor {

class HttpClient;
class TcpListener;
class TcpStream;

// The client's provider sign-in: opens the authorization page in the player's browser, takes
// the redirect on a loopback listener of its own, checks the state and exchanges the code (with
// its PKCE verifier) for an ID token. Runs once per frame through process(); headless.
class GoogleAuthClient {
public:
  static constexpr std::array<std::uint16_t, 5> LOOPBACK_PORTS = {53789, 53790, 53791, 53792,
                                                                  53793};
  static constexpr double FLOW_TIMEOUT_SEC = 180.0;
  static const char* const SUCCESS_HTML;
  // A redirect's request line is short; a connection that sends more without one is dropped.
  static constexpr std::size_t MAX_REQUEST_LINE_BYTES = 8 * 1024;

  using TokenHandler = std::function<void(const std::string& id_token)>;
  using ReasonHandler = std::function<void(const std::string& reason)>;
  // Opens an address in the browser; answers false when it could not.
  using BrowserOpener = std::function<bool(const std::string& url)>;
  using LogHook = std::function<void(const std::string& message)>;

  explicit GoogleAuthClient(GoogleAuthConfig config);
  ~GoogleAuthClient();
  GoogleAuthClient(const GoogleAuthClient&) = delete;
  GoogleAuthClient& operator=(const GoogleAuthClient&) = delete;

  // Starts a flow, silently ending one that runs. False when no loopback port could be opened
  // (flow_failed has then been emitted).
  bool begin();
  // Closes the connection and the listener; emits nothing. A running code exchange goes on.
  void cancel();
  bool is_active() const;
  // Once per frame.
  void process();

  // Events: every flow ends with exactly one of them, unless cancelled before its exchange.
  void on_flow_succeeded(TokenHandler handler) { _succeeded.push_back(std::move(handler)); }
  void on_flow_failed(ReasonHandler handler) { _failed.push_back(std::move(handler)); }

  // Replaceable for the launcher and for tests: the default opener starts the desktop's URL
  // handler without a shell; the default log writes "[Network] " lines to standard output.
  void set_browser_opener(BrowserOpener opener) { _open_browser = std::move(opener); }
  void set_log_hook(LogHook hook) { _log = std::move(hook); }
  // The ports tried in order (tests; 0 picks any free port).
  void set_loopback_ports(std::vector<std::uint16_t> ports) { _ports = std::move(ports); }

  // "http://127.0.0.1:%d" of the latest flow; empty after one that found no port.
  const std::string& redirect_uri() const { return _redirect_uri; }

  // http and https addresses only, passed as one argument to the handler (no shell).
  static bool open_in_system_browser(const std::string& url);

private:
  void close_flow();
  void read_connection();
  void start_exchange(const std::string& code);
  void emit_succeeded(const std::string& id_token);
  void emit_failed(const std::string& reason);
  void reap_browsers();

  GoogleAuthConfig _config;
  std::unique_ptr<HttpClient> _http;
  std::unique_ptr<TcpListener> _listener;
  std::unique_ptr<TcpStream> _connection;
  std::string _buffer;
  std::string _redirect_uri;
  std::string _code_verifier;
  std::string _state;
  std::int64_t _deadline_ms = 0;
  std::vector<std::uint16_t> _ports{LOOPBACK_PORTS.begin(), LOOPBACK_PORTS.end()};
  std::vector<TokenHandler> _succeeded;
  std::vector<ReasonHandler> _failed;
  BrowserOpener _open_browser;
  LogHook _log;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kasdor
