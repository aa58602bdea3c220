#pragma once

#include <cstdint>

namespace kasdor {

class CapacityFormula {
public:
  // Backpack slots of a character without a backpack bonus.
  static constexpr std::int64_t BASE_SLOTS = 20;

  // Room for one more item while the count is below the slot count.
  static bool has_space(std::int64_t item_count, std::int64_t slot_count) {
    return item_count < slot_count;
  }
};

} // namespace kasdor
