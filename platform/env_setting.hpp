#pragma once

#include <cstdint>

namespace kasdor {

// A deployment's numeric setting from the environment.
class EnvSetting {
public:
  // A whole number from 1 to max_value, or the fallback for anything else (unset included).
  static std::int64_t positive(const char* name, std::int64_t fallback,
                               std::int64_t max_value = 2'147'483'647);
};

} // namespace kasdor
