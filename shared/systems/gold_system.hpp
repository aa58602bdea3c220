#pragma once

#include <cstdint>

namespace kasdor {

// The gold a character carries: a signed 64-bit purse that trades, sales and pickups fill.
class GoldSystem {
public:
  // Adds the amount to the purse; false, the purse unchanged, when the sum would pass the
  // 64-bit range: gold is never made or lost by a wrap, the caller refuses the change instead.
  static bool credit(std::int64_t& purse, std::int64_t amount) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(purse, amount, &sum))
      return false;
    purse = sum;
    return true;
  }
};

} // namespace kasdor
