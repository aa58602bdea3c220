#pragma once

// One-key edits of a dictionary, for tables of stored records that differ from a written one in
// a single key.

#include <string_view>
#include <utility>

#include "platform/variant.hpp"

namespace kasdor::testing {

// The key set (in its place when present, else at the end).
inline Dictionary with(Dictionary d, std::string_view key, Variant value) {
  d.set(key, std::move(value));
  return d;
}

inline Dictionary without(Dictionary d, std::string_view key) {
  d.erase(key);
  return d;
}

} // namespace kasdor::testing
