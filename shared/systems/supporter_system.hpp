#pragma once

#include <cstdint>

#include "shared/entities/supporter_status.hpp"

namespace kasdor {

// The supporter status that a coin purchase grants for 30 days.
class SupporterSystem {
public:
  static constexpr std::int64_t SUPPORTER_DURATION_SECONDS = 30 * 24 * 60 * 60;

  // A purchase always restarts the status at 30 days from now; it never adds to what is left.
  static std::int64_t grant(std::int64_t now) { return now + SUPPORTER_DURATION_SECONDS; }
  static bool is_supporter(std::int64_t expires_at, std::int64_t now) { return expires_at > now; }
  static std::int64_t seconds_left(std::int64_t expires_at, std::int64_t now) {
    return expires_at > now ? expires_at - now : 0;
  }
  // True once when an announced status has lapsed (expiry at or before now); it then counts as
  // announced off.
  static bool tick_expiry(SupporterStatus& status, std::int64_t now);
};

} // namespace kasdor
