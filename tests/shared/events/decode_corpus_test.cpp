#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shared/events/network_protocol.hpp"

namespace kasdor {
namespace {

// Replays the fuzzer's committed corpus: each input decodes without failing, and whatever
// decodes survives a second round trip bit for bit.
TEST(DecodeCorpus, EveryCommittedInputDecodesSafely) {
  std::filesystem::path dir = std::filesystem::path(KASDOR_SOURCE_DIR) / "fuzz/corpus/decode";
  int files = 0, envelopes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Dictionary env = NetworkProtocol::decode(bytes);
    ++files;
    if (env.empty())
      continue;
    ++envelopes;
    std::string again =
        NetworkProtocol::encode(env.get("type").as_string(), env.get("payload").as_dictionary());
    Dictionary env2 = NetworkProtocol::decode(again);
    ASSERT_FALSE(env2.empty()) << entry.path();
    EXPECT_EQ(
        NetworkProtocol::encode(env2.get("type").as_string(), env2.get("payload").as_dictionary()),
        again)
        << entry.path();
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(envelopes, 0);
}

} // namespace
} // namespace kasdor
