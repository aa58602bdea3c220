// libFuzzer target: any request of a signed-in client must leave the game server answering and
// the world's numbers finite.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/game_request_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kasdor::GameRequestHarness* harness = new kasdor::GameRequestHarness();
  const std::string problem = harness->run({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "request fuzz: %s\n", problem.c_str());
    __builtin_trap();
  }
  return 0;
}
