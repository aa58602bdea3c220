/*
 * Serves HTTP requests on a loopback port with one io_context that runs only inside poll(). The
 * accept loop wraps each socket in a ServerSession, plain or TLS depending on the settings given
 * to listen_loopback(), and the session passes through handshake, read, handler and write as a
 * chain of asynchronous steps. The handler runs synchronously within poll(), so a slow one holds
 * up the caller and the other connections.
 */
#include "platform/http/http_server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <chrono>

namespace kasdor {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using asio::ip::tcp;

namespace {

// Set once in start(), so handshake, reading and writing share these ten seconds rather than
// getting ten each.
constexpr auto CONNECTION_TIMEOUT = std::chrono::seconds(10);

// No container owns a session: each pending operation captures a shared_ptr to it, which keeps it
// alive until that step ends. A failed handshake or read starts no further step, so the last
// reference goes and the socket with it.
template <class Stream>
class ServerSession : public std::enable_shared_from_this<ServerSession<Stream>> {
public:
  ServerSession(Stream stream, const HttpServer::Handler& handler)
      : _stream(std::move(stream)), _handler(handler) {
    // Going over either limit makes async_read fail, so the connection ends without a reply and
    // the handler is not called.
    _parser.header_limit(HttpServer::MAX_HEAD_BYTES);
    _parser.body_limit(HttpServer::MAX_BODY_BYTES);
  }

  void start() {
    beast::get_lowest_layer(_stream).expires_after(CONNECTION_TIMEOUT);
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
      _stream.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](boost::system::error_code ec) {
                                if (!ec)
                                  self->read();
                              });
    } else {
      read();
    }
  }

private:
  void read() {
    http::async_read(_stream, _buffer, _parser,
                     [self = this->shared_from_this()](boost::system::error_code ec, std::size_t) {
                       if (!ec)
                         self->answer();
                     });
  }

  void answer() {
    const auto& message = _parser.get();
    HttpServerRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
      std::string name(field.name_string());
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request.body = message.body();
    HttpServerResponse reply = _handler ? _handler(request) : HttpServerResponse{404, {}, {}};
    _response.version(11);
    _response.result(static_cast<unsigned>(reply.status));
    for (const auto& [name, value] : reply.headers)
      _response.set(name, value);
    // Set after the handler's own headers, so that it replaces any Connection value among them.
    _response.set(http::field::connection, "close");
    _response.body() = std::move(reply.body);
    // Derives Content-Length from the body, so it has to come after the body is in place.
    _response.prepare_payload();
    http::async_write(_stream, _response,
                      [self = this->shared_from_this()](boost::system::error_code, std::size_t) {
                        boost::system::error_code ignored;
                        beast::get_lowest_layer(self->_stream)
                            .socket()
                            .shutdown(tcp::socket::shutdown_both, ignored);
                        beast::get_lowest_layer(self->_stream).socket().close(ignored);
                      });
  }

  Stream _stream;
  const HttpServer::Handler& _handler;
  beast::flat_buffer _buffer;
  http::request_parser<http::string_body> _parser;
  http::response<http::string_body> _response;
};

} // namespace

// Declaration order matters: members are destroyed in reverse, so io, which discards the queued
// callbacks and the sessions they hold, goes before the handler those sessions refer to.
struct HttpServer::Impl {
  std::optional<ssl::context> tls;
  Handler handler;
  asio::io_context io;
  tcp::acceptor acceptor{io};

  void accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      // close() makes the pending accept finish with an error, which ends the loop here instead of
      // accepting again on a closed acceptor.
      if (ec)
        return;
      if (tls) {
        std::make_shared<ServerSession<beast::ssl_stream<beast::tcp_stream>>>(
            beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls),
            handler)
            ->start();
      } else {
        std::make_shared<ServerSession<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                           handler)
            ->start();
      }
      accept();
    });
  }
};

HttpServer::HttpServer() : _impl(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() = default;

bool HttpServer::listen_loopback(std::uint16_t port, Handler handler,
                                 std::optional<TlsServerSettings> tls) {
  // Closing first means a failed TLS load below returns with no listener open, and a second call
  // can open the acceptor again.
  close();
  _impl->handler = std::move(handler);
  _impl->tls.reset();
  boost::system::error_code ec;
  if (tls) {
    _impl->tls.emplace(ssl::context::tls_server);
    _impl->tls->use_certificate_chain(
        asio::buffer(tls->certificate_chain_pem.data(), tls->certificate_chain_pem.size()), ec);
    if (!ec) {
      _impl->tls->use_private_key(
          asio::buffer(tls->private_key_pem.data(), tls->private_key_pem.size()), ssl::context::pem,
          ec);
    }
    if (ec)
      return false;
  }
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  _impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec)
    _impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec)
    _impl->acceptor.bind(endpoint, ec);
  if (!ec)
    _impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    close();
    return false;
  }
  _impl->accept();
  return true;
}

std::uint16_t HttpServer::port() const {
  boost::system::error_code ec;
  const auto endpoint = _impl->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpServer::poll() {
  // An io_context stops once it runs out of work, and a stopped one runs nothing until it is
  // restarted.
  if (_impl->io.stopped())
    _impl->io.restart();
  _impl->io.poll();
}

// Stops only the accepting; sessions already started go on with later poll() calls.
void HttpServer::close() {
  boost::system::error_code ec;
  _impl->acceptor.close(ec);
}

} // namespace kasdor
