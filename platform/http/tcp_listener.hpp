#pragma once

#include <cstdint>
#include <memory>

#include "platform/http/tcp_stream.hpp"

namespace kasdor {

// A TCP listener on 127.0.0.1 only, polled from the main loop.
class TcpListener {
public:
  TcpListener();
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port). Answers 0 on success, else the system's
  // error code; a listener already open is closed first.
  int listen_loopback(std::uint16_t port);
  bool is_listening() const;
  // The bound port, 0 when not listening.
  std::uint16_t port() const;
  // The next connection waiting at the listener, or null when none waits.
  std::unique_ptr<TcpStream> accept();
  void close();

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

} // namespace kasdor
