/*
 * Counts each peer's requests between calls to begin_frame and refuses those past the limit;
 * without that call once a frame, used counts would never return to zero.
 */
#include "server/network/request_budget.hpp"

#include <string>

#include "platform/log.hpp"

namespace kasdor {

void RequestBudget::begin_frame() {
  for (auto& [id, peer] : _peers)
    peer.used = 0;
}

bool RequestBudget::admit(std::int64_t peer_id, std::int64_t now_ms) {
  Peer& peer = _peers[peer_id];
  if (peer.used < _per_frame) {
    ++peer.used;
    return true;
  }
  ++_dropped_total;
  ++peer.dropped_since_warning;
  // The first drop warns at once; later ones add up until 60,000 ms have passed.
  if (!peer.warned || now_ms - peer.last_warning_ms >= WARNING_INTERVAL_MS) {
    Log::warn(_server_name + ": peer " + std::to_string(peer_id) + " sent more than " +
              std::to_string(_per_frame) + " requests in one frame; " +
              std::to_string(peer.dropped_since_warning) + " dropped");
    peer.warned = true;
    peer.last_warning_ms = now_ms;
    peer.dropped_since_warning = 0;
  }
  return false;
}

} // namespace kasdor
