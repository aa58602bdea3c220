// libFuzzer target: any request to the login server gets handled and the server keeps
// answering.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/login_request_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kasdor::LoginRequestHarness* harness = new kasdor::LoginRequestHarness();
  const std::string problem = harness->run({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "login request fuzz: %s\n", problem.c_str());
    __builtin_trap();
  }
  return 0;
}
