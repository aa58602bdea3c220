#pragma once

#include <cstdint>

namespace kasdor {

class CapacityFormula {
 public:
  // Backpack slots of a character without a backpack bonus.
  static constexpr std::int64_t BASE_SLOTS = 20;
};

}  // namespace kasdor
