#pragma once

#include <cstdint>

namespace kasdor {

// Process-wide ENet set-up and the peer-id counter shared by every transport in the process.
class EnetRuntime {
public:
  // The server is always peer 1; connections are numbered from 2.
  static constexpr std::int64_t SERVER_PEER_ID = 1;

  // Initialises ENet once; false when it cannot be initialised.
  static bool ensure_initialized();
  // A peer id never handed out before in this process (ENet reuses its slots; we don't).
  static std::int64_t next_peer_id();
};

} // namespace kasdor
