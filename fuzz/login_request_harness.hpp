#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kasdor {

// A real login server on 127.0.0.1 over a temporary store, hashing on its polling thread, with
// one client. Each input becomes one request of that client; afterwards the server must still
// answer the next request. Time moves one second per input, so sign-in limits come and go.
class LoginRequestHarness {
public:
  LoginRequestHarness();
  ~LoginRequestHarness();
  LoginRequestHarness(const LoginRequestHarness&) = delete;
  LoginRequestHarness& operator=(const LoginRequestHarness&) = delete;

  // Empty when the input was handled soundly; else what went wrong.
  std::string run(std::span<const std::uint8_t> bytes);

private:
  struct Parts;
  std::unique_ptr<Parts> _parts;
};

} // namespace kasdor
