// libFuzzer target: packet decoding must never crash, hang or grow memory without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/events/network_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kasdor::Dictionary env = kasdor::NetworkProtocol::decode(bytes);
  if (!env.empty()) {
    // Whatever decodes must survive a second round trip bit for bit (NaN included, so bytes
    // are compared rather than values).
    std::string again = kasdor::NetworkProtocol::encode(env.get("type").as_string(),
                                                        env.get("payload").as_dictionary());
    kasdor::Dictionary env2 = kasdor::NetworkProtocol::decode(again);
    if (env2.empty())
      __builtin_trap();
    std::string third = kasdor::NetworkProtocol::encode(env2.get("type").as_string(),
                                                        env2.get("payload").as_dictionary());
    if (third != again)
      __builtin_trap();
  }
  return 0;
}
