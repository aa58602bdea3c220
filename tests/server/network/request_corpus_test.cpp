#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/game_request_harness.hpp"
#include "fuzz/login_request_harness.hpp"

namespace kasdor {
namespace {

// The committed inputs of one fuzz target, in name order, so a replay is the same every time.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> corpus(const char* target) {
  const std::filesystem::path dir =
      std::filesystem::path(KASDOR_SOURCE_DIR) / "fuzz/corpus" / target;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out.emplace_back(entry.path().filename().string(),
                     std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Replays the request fuzzer's corpus against a signed-in client of a small real world.
TEST(RequestCorpus, EveryCommittedGameRequestLeavesTheServerAnsweringAndTheWorldFinite) {
  const auto inputs = corpus("request");
  ASSERT_FALSE(inputs.empty());
  GameRequestHarness harness;
  for (const auto& [name, bytes] : inputs)
    EXPECT_EQ(harness.run(bytes), "") << name;
}

TEST(RequestCorpus, EveryCommittedLoginRequestIsAnsweredAndTheServerGoesOn) {
  const auto inputs = corpus("login_request");
  ASSERT_FALSE(inputs.empty());
  LoginRequestHarness harness;
  for (const auto& [name, bytes] : inputs)
    EXPECT_EQ(harness.run(bytes), "") << name;
}

} // namespace
} // namespace kasdor
