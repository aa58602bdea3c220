// libFuzzer target: packet decoding must never crash, hang or grow memory without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/events/network_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kasdor::Dictionary env = kasdor::NetworkProtocol::decode(bytes);
  if (!env.empty()) {
    // Whatever decodes must encode again and decode to the same envelope.
    std::string again = kasdor::NetworkProtocol::encode(env.get("type").as_string(),
                                                        env.get("payload").as_dictionary());
    if (!(kasdor::NetworkProtocol::decode(again) == env)) __builtin_trap();
  }
  return 0;
}
