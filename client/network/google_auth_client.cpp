/*
 * Runs a browser sign-in in small steps, one per frame. begin opens a loopback listener, makes the
 * flow's verifier and state and sends the browser to the authorization page; process then accepts
 * a connection, reads the redirect from it and posts the code for an ID token. The listener is
 * closed before the exchange starts, so is_active is already false while the exchange runs, and
 * process must go on being called for its answer to arrive.
 */
#include "client/network/google_auth_client.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/http/http_client.hpp"
#include "platform/http/tcp_listener.hpp"
#include "platform/log.hpp"
#include "shared/systems/auth_system.hpp"
#include "shared/systems/google_auth_system.hpp"

extern char** environ;

namespace kasdor {

using json = nlohmann::json;

const char* const GoogleAuthClient::SUCCESS_HTML =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
    "<body style=\"font-family:sans-serif;text-align:center;margin-top:60px\">"
    "<h2>Login concluido!</h2><p>Pode fechar esta janela e voltar ao jogo.</p></body></html>";

namespace {

// Neither answer states a length, so closing the connection is what marks its end for the browser.
constexpr std::string_view NOT_FOUND_ANSWER = "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n";
constexpr std::string_view PAGE_ANSWER_HEAD =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n";

// Browsers started and not yet waited for, so that none is left as a zombie.
std::vector<pid_t>& browser_children() {
  // One list for the whole process: a browser started through one client can be reaped by another,
  // even after the first is gone.
  static std::vector<pid_t> children;
  return children;
}

} // namespace

// _http takes the bundle path out of _config, which works because _config is declared first and
// members are initialised in declaration order.
GoogleAuthClient::GoogleAuthClient(GoogleAuthConfig config)
    : _config(std::move(config)),
      _http(std::make_unique<HttpClient>(TlsSettings{_config.ca_bundle_path})),
      _open_browser(&GoogleAuthClient::open_in_system_browser),
      _log([](const std::string& message) { std::cout << "[Network] " << message << std::endl; }) {}

// Clearing the flag tells calls still on the stack, through their own copies of the pointer, that
// the object is gone.
GoogleAuthClient::~GoogleAuthClient() {
  *_alive = false;
  close_flow();
}

bool GoogleAuthClient::is_active() const {
  return (_listener && _listener->is_listening()) || _connection != nullptr;
}

void GoogleAuthClient::close_flow() {
  _connection.reset();
  _buffer.clear();
  _listener.reset();
}

void GoogleAuthClient::cancel() { close_flow(); }

bool GoogleAuthClient::begin() {
  close_flow();
  auto listener = std::make_unique<TcpListener>();
  bool listening = false;
  for (const std::uint16_t port : _ports) {
    // Zero means the port was opened; the first one that opens ends the search.
    if (listener->listen_loopback(port) == 0) {
      listening = true;
      break;
    }
  }
  if (!listening) {
    _redirect_uri.clear();
    emit_failed("google_loopback_unavailable");
    return false;
  }
  _listener = std::move(listener);
  // Made anew for each flow, so a redirect left over from an earlier one does not match the state.
  // Only the challenge goes into the URL; the verifier itself is sent with the code.
  _code_verifier = AuthSystem::generate_pkce_verifier();
  _state = AuthSystem::generate_token();
  // The port is asked of the listener because a configured port of 0 lets the system choose. The
  // exchange later sends this same URI again.
  _redirect_uri = "http://127.0.0.1:" + std::to_string(_listener->port());
  _deadline_ms = Clock::now_ms() + static_cast<std::int64_t>(FLOW_TIMEOUT_SEC * 1000.0);
  const std::string url = GoogleAuthSystem::build_auth_url(
      _config, _redirect_uri, AuthSystem::pkce_challenge(_code_verifier), _state);
  if (_log)
    _log("Opening Google sign-in in your browser...");
  // A browser that does not open does not end the flow: the listener stays until a redirect
  // arrives or the 180 seconds run out.
  if (!_open_browser || !_open_browser(url)) {
    Log::warn("GoogleAuthClient: could not open the web browser");
  }
  return true;
}

void GoogleAuthClient::process() {
  reap_browsers();
  // The deadline covers the wait for the redirect, not the exchange, since is_active is false by
  // then.
  if (is_active() && Clock::now_ms() > _deadline_ms) {
    close_flow();
    emit_failed("google_flow_timeout");
    if (!*_alive)
      return;
  } else if (_connection) {
    // Copied first, because a handler called from read_connection may delete this client and its
    // members with it.
    const auto alive = _alive;
    read_connection();
    if (!*alive)
      return;
  } else if (_listener) {
    if (auto connection = _listener->accept()) {
      _connection = std::move(connection);
      _buffer.clear();
    }
  }
  // Last: an event from the exchange may end this object.
  _http->poll();
}

void GoogleAuthClient::read_connection() {
  // The buffer is below the limit here, as a fuller one without a line end is dropped below, so
  // the size left is positive. The extra 2 bytes leave room for the line end after a line of full
  // length.
  _connection->read_available(_buffer, MAX_REQUEST_LINE_BYTES + 2 - _buffer.size());
  const std::size_t line_end = _buffer.find("\r\n");
  if (line_end == std::string::npos) {
    if (!_connection->is_open() || _buffer.size() >= MAX_REQUEST_LINE_BYTES) {
      _connection.reset();
      _buffer.clear();
    }
    return;
  }
  const std::string request_line = _buffer.substr(0, line_end);
  // A request without a query, such as a browser asking for /favicon.ico, is not the redirect; the
  // listener stays open for the next connection.
  if (request_line.find('?') == std::string::npos) {
    _connection->write_all(NOT_FOUND_ANSWER);
    _connection.reset();
    _buffer.clear();
    return;
  }
  const Dictionary parsed = GoogleAuthSystem::parse_redirect_request(request_line);
  _connection->write_all(std::string(PAGE_ANSWER_HEAD) + SUCCESS_HTML);
  _connection.reset();
  _buffer.clear();
  _listener.reset();
  // The state ties the redirect to the flow begun here; a different one, or a request that parses
  // to nothing, ends the flow without an exchange.
  if (parsed.empty() || parsed.get("state").to_string() != _state) {
    emit_failed("google_flow_denied");
    return;
  }
  start_exchange(parsed.get("code").to_string());
}

void GoogleAuthClient::start_exchange(const std::string& code) {
  HttpRequest request;
  request.method = "POST";
  request.url = _config.TOKEN_ENDPOINT;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body =
      GoogleAuthSystem::build_token_exchange_body(_config, code, _code_verifier, _redirect_uri);
  const bool started = _http->send(request, [this](const HttpResponse& response) {
    if (response.result != HttpResult::OK || response.status != 200) {
      Log::warn("GoogleAuthClient: token exchange falhou (result " +
                std::to_string(static_cast<int>(response.result)) + ", http " +
                std::to_string(response.status) + ")");
      emit_failed("google_exchange_failed");
      return;
    }
    // With exceptions turned off, a malformed body comes back as a discarded value, which the next
    // check catches along with a missing, non-text or empty token.
    const json body = json::parse(response.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("id_token") ||
        !body["id_token"].is_string() || body["id_token"].get<std::string>().empty()) {
      emit_failed("google_exchange_failed");
      return;
    }
    emit_succeeded(body["id_token"].get<std::string>());
  });
  if (!started)
    emit_failed("google_exchange_failed");
}

void GoogleAuthClient::emit_succeeded(const std::string& id_token) {
  // Both are local copies: a handler may delete this client, or register another handler and so
  // reallocate the vector being walked.
  const auto alive = _alive;
  const auto handlers = _succeeded;
  for (const auto& handler : handlers) {
    if (handler)
      handler(id_token);
    if (!*alive)
      return;
  }
}

void GoogleAuthClient::emit_failed(const std::string& reason) {
  const auto alive = _alive;
  const auto handlers = _failed;
  for (const auto& handler : handlers) {
    if (handler)
      handler(reason);
    if (!*alive)
      return;
  }
}

void GoogleAuthClient::reap_browsers() {
  auto& children = browser_children();
  // WNOHANG keeps the frame from blocking. Zero means still running and is kept; a finished child
  // gives its pid, and an error gives -1, so both leave the list.
  std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool GoogleAuthClient::open_in_system_browser(const std::string& url) {
  const bool web_address = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web_address)
    return false;
  for (const char c : url) {
    // Where char is signed, a byte such as 195 would read as -61 and be refused as a control
    // character; the cast keeps it at 195.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u == 127)
      return false;
  }
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // Zero means only that the handler was started, not that it opened a page.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    return false;
  browser_children().push_back(pid);
  return true;
}

} // namespace kasdor
