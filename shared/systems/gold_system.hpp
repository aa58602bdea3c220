#pragma once

#include <cstdint>

#include "shared/config/whole_numbers.hpp"

namespace kasdor {

// The gold a character carries: a signed 64-bit purse that trades, sales and pickups fill.
class GoldSystem {
public:
  // Adds the amount to the purse; false, the purse unchanged, when the sum would pass the
  // 64-bit range: gold is never made or lost by a wrap, the caller refuses the change instead.
  static bool credit(std::int64_t& purse, std::int64_t amount) {
    return whole_numbers::checked_add(purse, amount);
  }
};

} // namespace kasdor
