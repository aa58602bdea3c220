#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kasdor {

// A small real world behind a real game server on 127.0.0.1, with one signed-in client. Each
// input becomes one request of that client; afterwards the world ticks once, the server must
// still answer a ping, and no position or record of the world may have turned non-finite.
class GameRequestHarness {
public:
  GameRequestHarness();
  ~GameRequestHarness();
  GameRequestHarness(const GameRequestHarness&) = delete;
  GameRequestHarness& operator=(const GameRequestHarness&) = delete;

  // Empty when the input was handled soundly; else what went wrong.
  std::string run(std::span<const std::uint8_t> bytes);

private:
  struct Parts;
  std::unique_ptr<Parts> _parts;
};

} // namespace kasdor
