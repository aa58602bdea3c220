#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kasdor {

// The q-quantile (0..1) of the samples, nearest rank below; 0 when there are none.
inline double percentile(std::vector<double> v, double q) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

} // namespace kasdor
