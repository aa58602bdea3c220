#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace kasdor {

// How many requests one connection may have handled in one server frame. The rest of that
// frame's requests are dropped unread and counted, so one client cannot make the world run
// thousands of handlers (path searches, a store write each) in a frame. One warning a minute
// per connection, under the server's name.
class RequestBudget {
public:
  static constexpr std::size_t DEFAULT_PER_FRAME = 64;
  static constexpr std::int64_t WARNING_INTERVAL_MS = 60'000;

  explicit RequestBudget(std::size_t per_frame = DEFAULT_PER_FRAME,
                         std::string server_name = "GameServer")
      : _per_frame(per_frame), _server_name(std::move(server_name)) {}

  void begin_frame();
  // True when the request may be handled; false when it is to be dropped.
  bool admit(std::int64_t peer_id, std::int64_t now_ms);
  void forget(std::int64_t peer_id) { _peers.erase(peer_id); }
  std::uint64_t dropped_total() const { return _dropped_total; }

private:
  struct Peer {
    std::size_t used = 0;
    std::uint64_t dropped_since_warning = 0;
    std::int64_t last_warning_ms = 0;
    bool warned = false;
  };
  std::size_t _per_frame;
  std::string _server_name;
  std::unordered_map<std::int64_t, Peer> _peers;
  std::uint64_t _dropped_total = 0;
};

} // namespace kasdor
