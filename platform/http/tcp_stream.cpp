/*
 * Wraps one connected socket for a main loop that must not stall on reads. The socket is kept
 * non-blocking except during write_all(), and peer_closed records the end of input separately from
 * closing, so is_open() governs reading while writing stays possible until the socket itself is
 * closed.
 */
#include "platform/http/tcp_stream.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "platform/http/tcp_internal.hpp"

namespace kasdor {

namespace asio = boost::asio;
using asio::ip::tcp;

TcpStream::TcpStream(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
  boost::system::error_code ec;
  _impl->socket.non_blocking(true, ec);
  if (ec)
    close();
}

TcpStream::~TcpStream() { close(); }

std::unique_ptr<TcpStream> TcpStream::connect_loopback(std::uint16_t port) {
  auto impl = std::make_unique<Impl>(std::make_shared<asio::io_context>());
  boost::system::error_code ec;
  impl->socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (ec)
    return nullptr;
  return std::make_unique<TcpStream>(std::move(impl));
}

std::size_t TcpStream::read_available(std::string& out, std::size_t max_bytes) {
  if (!is_open())
    return 0;
  std::size_t total = 0;
  char chunk[4096];
  while (total < max_bytes) {
    boost::system::error_code ec;
    // With max_bytes 5000 the first read asks for 4096 and, if that is filled, the second for 904,
    // so the limit is never exceeded.
    const std::size_t want = std::min(sizeof chunk, max_bytes - total);
    const std::size_t n = _impl->socket.read_some(asio::buffer(chunk, want), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again)
      break;
    // Bytes read before the end still count in the result, so a caller can get data and find
    // is_open() false afterwards.
    if (ec == asio::error::eof) {
      _impl->peer_closed = true;
      break;
    }
    if (ec || n == 0) {
      close();
      break;
    }
    out.append(chunk, n);
    total += n;
  }
  return total;
}

bool TcpStream::is_open() const { return _impl->socket.is_open() && !_impl->peer_closed; }

bool TcpStream::write_all(std::string_view bytes) {
  // Tests the socket rather than is_open(), which is already false once the peer has finished
  // sending.
  if (!_impl->socket.is_open())
    return false;
  boost::system::error_code ec;
  // Answers are small; a peer that does not read for a second is given up on.
  _impl->socket.non_blocking(false, ec);
  timeval timeout{1, 0};
  ::setsockopt(_impl->socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  asio::write(_impl->socket, asio::buffer(bytes.data(), bytes.size()), ec);
  // Reads rely on non-blocking mode, so it is restored even when the write failed.
  boost::system::error_code ignored;
  _impl->socket.non_blocking(true, ignored);
  return !ec;
}

void TcpStream::close() {
  if (!_impl->socket.is_open())
    return;
  boost::system::error_code ec;
  _impl->socket.shutdown(tcp::socket::shutdown_both, ec);
  _impl->socket.close(ec);
}

} // namespace kasdor
