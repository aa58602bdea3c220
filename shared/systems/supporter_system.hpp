#pragma once

#include <cstdint>

namespace kasdor {

struct PlayerSession;

// The supporter status that a coin purchase grants for 30 days.
class SupporterSystem {
 public:
  static bool is_supporter(std::int64_t expires_at, std::int64_t now) { return expires_at > now; }
  static std::int64_t seconds_left(std::int64_t expires_at, std::int64_t now) {
    return expires_at > now ? expires_at - now : 0;
  }
  // True once when an announced status has lapsed. Until the supporter rules are built it
  // reports nothing.
  static bool tick_expiry(PlayerSession& session, std::int64_t now);
};

}  // namespace kasdor
