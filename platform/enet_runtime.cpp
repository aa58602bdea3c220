#include "platform/enet_runtime.hpp"

#include <enet/enet.h>

#include <atomic>
#include <mutex>

namespace kasdor {

bool EnetRuntime::ensure_initialized() {
  static std::once_flag once;
  static bool ok = false;
  // ENet is never deinitialised: transports may live until static destruction.
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

std::int64_t EnetRuntime::next_peer_id() {
  static std::atomic<std::int64_t> next{SERVER_PEER_ID + 1};
  return next.fetch_add(1);
}

} // namespace kasdor
