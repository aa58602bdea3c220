#pragma once

#include <cstdint>

namespace kasdor {

class CapacitySystem {
public:
  // True while the entry count is below the slot count.
  static bool has_space(std::int64_t count, std::int64_t capacity) { return count < capacity; }
};

} // namespace kasdor
