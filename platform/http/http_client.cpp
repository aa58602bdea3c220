/*
 * Sends HTTPS requests without blocking and hands back the results through callbacks. Sending
 * checks the URL, builds the message and starts a session, which moves through lookup, connect,
 * TLS handshake, write and read by asynchronous steps. Those steps advance only while the client
 * is polled. A finished session puts its result in a queue, and the same poll then empties that
 * queue and runs the callbacks, so a callback never runs inside the send call itself.
 */
#include "platform/http/http_client.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>

namespace kasdor {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using asio::ip::tcp;

// Compares exactly, which works because on_read() stores names in lower case. The first of several
// equal names wins, and a missing header gives the same empty string as an empty one.
std::string HttpResponse::header(const std::string& lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name)
      return value;
  }
  return {};
}

// Writes to out only on success. After the scheme, "host:8443?x=1#top" gives host "host", port
// 8443 and target "/?x=1": the fragment is cut off and the missing slash is added.
bool parse_https_url(const std::string& url, HttpsUrl& out) {
  static constexpr std::string_view SCHEME = "https://";
  if (url.size() <= SCHEME.size())
    return false;
  for (std::size_t i = 0; i < SCHEME.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != SCHEME[i])
      return false;
  }
  // Spaces, control characters and non-ASCII bytes are refused, so no line break from the URL can
  // end up in the request line or the Host header.
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127)
      return false;
  }
  const std::string rest = url.substr(SCHEME.size());
  const std::size_t slash = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, slash);
  std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (const auto hash = target.find('#'); hash != std::string::npos)
    target.resize(hash);
  if (target.empty() || target[0] != '/')
    target.insert(target.begin(), '/');
  // No user info and no bracketed addresses: the endpoints are host names or IPv4 addresses.
  if (authority.find_first_of("@[]") != std::string::npos)
    return false;
  std::string host = authority;
  std::uint16_t port = 443;
  if (const auto colon = authority.find(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    const std::string digits = authority.substr(colon + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An empty port ("host:"), trailing characters, 0 and anything above 65535 are rejected. A
    // second colon fails here too, since it is not a digit.
    if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535)
      return false;
    port = static_cast<std::uint16_t>(value);
  }
  if (host.empty())
    return false;
  out.host = host;
  out.port = port;
  out.target = target;
  return true;
}

namespace {

// A finished request waiting for poll() to deliver it.
struct Completion {
  HttpClient::Callback callback;
  HttpResponse response;
};

// Carries one request from connect to result. The handler of the pending step holds the shared
// pointer that keeps the session alive, so it is freed once a step ends without starting another.
class Session : public std::enable_shared_from_this<Session> {
public:
  Session(asio::io_context& io, ssl::context& ctx, std::deque<Completion>& done, HttpsUrl url,
          http::request<http::string_body> request, HttpClient::Callback callback, int timeout_ms)
      : _resolver(io), _stream(io, ctx), _done(done), _url(std::move(url)),
        _request(std::move(request)), _callback(std::move(callback)),
        _timeout(std::chrono::milliseconds(timeout_ms)) {
    // A response beyond either limit makes the read fail, and is reported as RECEIVE_FAILED.
    _parser.body_limit(HttpClient::MAX_BODY_BYTES);
    _parser.header_limit(64 * 1024);
  }

  // False when TLS could not be set up for this host.
  bool start() {
    SSL* handle = _stream.native_handle();
    boost::system::error_code ec;
    // Parsing doubles as a test: ec stays set for a host name and clear for a numeric address, and
    // both branches below depend on it. An address is matched against the certificate's IP
    // entries; a name is matched as a host name and also sent as SNI, which is defined for names
    // only.
    const auto address = asio::ip::make_address(_url.host, ec);
    X509_VERIFY_PARAM* param = SSL_get0_param(handle);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (!ec) {
      if (X509_VERIFY_PARAM_set1_ip_asc(param, _url.host.c_str()) != 1)
        return false;
    } else {
      if (X509_VERIFY_PARAM_set1_host(param, _url.host.c_str(), _url.host.size()) != 1)
        return false;
      if (SSL_set_tlsext_host_name(handle, _url.host.c_str()) != 1)
        return false;
    }
    // Without this a client handshake would go through even if the certificate or the name check
    // above failed.
    _stream.set_verify_mode(ssl::verify_peer);
    // Set once and not renewed, so connect, handshake, write and read share one time budget: with
    // 10 s in total and 4 s used before the write, 6 s remain.
    beast::get_lowest_layer(_stream).expires_after(_timeout);
    if (!ec) {
      // A numeric address needs no lookup.
      const tcp::endpoint endpoint(address, _url.port);
      beast::get_lowest_layer(_stream).async_connect(
          endpoint,
          [self = shared_from_this()](boost::system::error_code e) { self->on_connect(e); });
      return true;
    }
    _resolver.async_resolve(_url.host, std::to_string(_url.port),
                            [self = shared_from_this()](boost::system::error_code e,
                                                        tcp::resolver::results_type results) {
                              self->on_resolve(e, std::move(results));
                            });
    return true;
  }

private:
  void on_resolve(boost::system::error_code ec, tcp::resolver::results_type results) {
    if (ec)
      return fail(HttpResult::RESOLVE_FAILED);
    beast::get_lowest_layer(_stream).async_connect(
        results, [self = shared_from_this()](boost::system::error_code e, const tcp::endpoint&) {
          self->on_connect(e);
        });
  }

  void on_connect(boost::system::error_code ec) {
    if (ec)
      return fail(timed_out(ec) ? HttpResult::TIMED_OUT : HttpResult::CONNECT_FAILED);
    _stream.async_handshake(
        ssl::stream_base::client,
        [self = shared_from_this()](boost::system::error_code e) { self->on_handshake(e); });
  }

  void on_handshake(boost::system::error_code ec) {
    if (ec)
      return fail(timed_out(ec) ? HttpResult::TIMED_OUT : HttpResult::TLS_FAILED);
    http::async_write(_stream, _request,
                      [self = shared_from_this()](boost::system::error_code e, std::size_t) {
                        self->on_write(e);
                      });
  }

  void on_write(boost::system::error_code ec) {
    if (ec)
      return fail(timed_out(ec) ? HttpResult::TIMED_OUT : HttpResult::SEND_FAILED);
    http::async_read(_stream, _buffer, _parser,
                     [self = shared_from_this()](boost::system::error_code e, std::size_t) {
                       self->on_read(e);
                     });
  }

  void on_read(boost::system::error_code ec) {
    if (ec)
      return fail(timed_out(ec) ? HttpResult::TIMED_OUT : HttpResult::RECEIVE_FAILED);
    HttpResponse response;
    const auto& message = _parser.get();
    response.status = static_cast<int>(message.result_int());
    for (const auto& field : message) {
      std::string name(field.name_string());
      // Header names are case-insensitive, so they are stored in lower case for header(). Repeated
      // fields stay separate entries.
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      response.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    response.body = message.body();
    // An HTTP error status is still a completed exchange: a 404 arrives here with status 404, not
    // through fail().
    finish(std::move(response));
  }

  static bool timed_out(boost::system::error_code ec) { return ec == beast::error::timeout; }

  void fail(HttpResult result) {
    HttpResponse response;
    response.result = result;
    finish(std::move(response));
  }

  // Every path of a started session ends here, once, because the callback is moved out. The
  // callback is only queued, which keeps user code out of the I/O handlers.
  void finish(HttpResponse response) {
    boost::system::error_code ignored;
    beast::get_lowest_layer(_stream).socket().close(ignored);
    _done.push_back(Completion{std::move(_callback), std::move(response)});
  }

  tcp::resolver _resolver;
  beast::ssl_stream<beast::tcp_stream> _stream;
  std::deque<Completion>& _done;
  HttpsUrl _url;
  http::request<http::string_body> _request;
  HttpClient::Callback _callback;
  std::chrono::milliseconds _timeout;
  beast::flat_buffer _buffer;
  http::response_parser<http::string_body> _parser;
};

} // namespace

struct HttpClient::Impl {
  // Declared before the io_context so that it outlives every stream.
  ssl::context tls{ssl::context::tls_client};
  bool tls_ready = false;
  // Sessions hold a reference to this queue, so it too must be declared before io, whose
  // destruction releases the sessions still pending.
  std::deque<Completion> done;
  asio::io_context io;
  // Counts requests from a successful start until poll() delivers them, finished ones included.
  std::size_t in_flight = 0;
  int timeout_ms = DEFAULT_TIMEOUT_MS;
  // poll() keeps its own copy of this pointer, so the flag can still be read after a callback has
  // destroyed the client.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// A certificate store that fails to load is not reported here; it makes each later send() return
// false.
HttpClient::HttpClient(TlsSettings tls) : _impl(std::make_unique<Impl>()) {
  boost::system::error_code ec;
  SSL_CTX_set_min_proto_version(_impl->tls.native_handle(), TLS1_2_VERSION);
  if (tls.ca_bundle_path.empty()) {
    _impl->tls.set_default_verify_paths(ec);
  } else {
    _impl->tls.load_verify_file(tls.ca_bundle_path, ec);
  }
  _impl->tls_ready = !ec;
}

// Requests not yet delivered end without their callbacks being run.
HttpClient::~HttpClient() { *_impl->alive = false; }

// When this returns false the callback is dropped and never runs, so the caller must handle that
// case itself.
bool HttpClient::send(const HttpRequest& request, Callback done) {
  if (!_impl->tls_ready)
    return false;
  HttpsUrl url;
  if (!parse_https_url(request.url, url))
    return false;
  http::request<http::string_body> message;
  message.version(11);
  message.method_string(request.method);
  message.target(url.target);
  const bool default_port = url.port == 443;
  std::string host = url.host;
  // The Host header must name a port other than the scheme's default, as in "host:8443".
  if (!default_port)
    host += ":" + std::to_string(url.port);
  message.set(http::field::host, host);
  message.set(http::field::connection, "close");
  // set() replaces, so a caller's header overrides the Host and Connection values above, and the
  // last of several equal names wins.
  for (const auto& [name, value] : request.headers)
    message.set(name, value);
  // A POST with an empty body still needs "Content-Length: 0", which prepare_payload() adds; a GET
  // without a body skips this.
  if (!request.body.empty() || request.method == "POST") {
    message.body() = request.body;
    message.prepare_payload();
  }
  auto session = std::make_shared<Session>(_impl->io, _impl->tls, _impl->done, std::move(url),
                                           std::move(message), std::move(done), _impl->timeout_ms);
  if (!session->start())
    return false;
  ++_impl->in_flight;
  return true;
}

void HttpClient::poll() {
  // The io_context stops when it runs out of work, and its poll() would then do nothing until
  // restarted.
  if (_impl->io.stopped())
    _impl->io.restart();
  _impl->io.poll();
  // Callbacks may start new requests or even destroy this client.
  std::deque<Completion> ready;
  // Taking the whole queue into a local keeps the loop valid if a callback destroys the client,
  // and leaves results of newly started requests for a later poll().
  ready.swap(_impl->done);
  const auto alive = _impl->alive;
  while (!ready.empty()) {
    Completion completion = std::move(ready.front());
    ready.pop_front();
    // Lowered before the callback, so pending() called from inside it no longer counts this
    // request.
    --_impl->in_flight;
    if (completion.callback)
      completion.callback(completion.response);
    // Must come before the next use of _impl, which is gone if the callback destroyed the client.
    if (!*alive)
      return;
  }
}

std::size_t HttpClient::pending() const { return _impl->in_flight; }

// Applies to later requests only; a started session has its own copy.
void HttpClient::set_timeout_ms(int timeout_ms) { _impl->timeout_ms = timeout_ms; }

} // namespace kasdor
