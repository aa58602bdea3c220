#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kasdor {

// One TCP connection read and written without blocking the main loop: each frame takes
// whatever bytes have arrived. Made by TcpListener::accept or connect_loopback.
class TcpStream {
public:
  struct Impl;
  explicit TcpStream(std::unique_ptr<Impl> impl);
  ~TcpStream();
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  // Connects to 127.0.0.1:port (blocking; loopback only). Null when nobody listens.
  static std::unique_ptr<TcpStream> connect_loopback(std::uint16_t port);

  // Appends the bytes that have arrived, at most max_bytes; answers how many. A closed or
  // failed connection answers 0 and is_open() turns false.
  std::size_t read_available(std::string& out, std::size_t max_bytes = 64 * 1024);
  // False once the other side has closed, an error happened, or close() was called.
  bool is_open() const;
  // Sends all bytes, waiting at most a short while for room; false when they could not go.
  // Still possible after the other side has finished sending.
  bool write_all(std::string_view bytes);
  void close();

private:
  std::unique_ptr<Impl> _impl;
};

} // namespace kasdor
