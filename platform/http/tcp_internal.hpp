#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "platform/http/tcp_stream.hpp"

namespace kasdor {

struct TcpStream::Impl {
  // Shared with the listener that accepted the socket, so either may go first.
  std::shared_ptr<boost::asio::io_context> io;
  boost::asio::ip::tcp::socket socket;
  // Set when the other side has finished sending; answers can still be written.
  bool peer_closed = false;

  explicit Impl(std::shared_ptr<boost::asio::io_context> context)
      : io(std::move(context)), socket(*io) {}
};

} // namespace kasdor
