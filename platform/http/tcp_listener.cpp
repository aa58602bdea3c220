/*
 * Accepts loopback TCP connections one at a time without waiting, for a loop that keeps asking.
 * listen_loopback() sets up the acceptor, accept() then hands each connection over as a TcpStream
 * that shares the listener's io_context, and close() can be followed by another listen_loopback().
 */
#include "platform/http/tcp_listener.hpp"

#include "platform/http/tcp_internal.hpp"

namespace kasdor {

namespace asio = boost::asio;
using asio::ip::tcp;

struct TcpListener::Impl {
  std::shared_ptr<asio::io_context> io = std::make_shared<asio::io_context>();
  tcp::acceptor acceptor{*io};
};

TcpListener::TcpListener() : _impl(std::make_unique<Impl>()) {}

TcpListener::~TcpListener() { close(); }

int TcpListener::listen_loopback(std::uint16_t port) {
  close();
  boost::system::error_code ec;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  auto& acceptor = _impl->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Lets a restarted server take its port back while old connections linger in TIME_WAIT;
  // on Linux it never lets two listeners share a port.
  if (!ec)
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec)
    acceptor.bind(endpoint, ec);
  if (!ec)
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
  // Makes accept() return at once with would_block, reported as null, when nobody is waiting.
  if (!ec)
    acceptor.non_blocking(true, ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    // Keeps a failure from ever being reported as 0, which means success.
    return ec.value() != 0 ? ec.value() : -1;
  }
  return 0;
}

bool TcpListener::is_listening() const { return _impl->acceptor.is_open(); }

std::uint16_t TcpListener::port() const {
  if (!is_listening())
    return 0;
  boost::system::error_code ec;
  const auto endpoint = _impl->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

std::unique_ptr<TcpStream> TcpListener::accept() {
  if (!is_listening())
    return nullptr;
  // The socket has to exist on an io_context before the acceptor can fill it.
  auto impl = std::make_unique<TcpStream::Impl>(_impl->io);
  boost::system::error_code ec;
  _impl->acceptor.accept(impl->socket, ec);
  if (ec)
    return nullptr;
  return std::make_unique<TcpStream>(std::move(impl));
}

void TcpListener::close() {
  boost::system::error_code ec;
  _impl->acceptor.close(ec);
}

} // namespace kasdor
