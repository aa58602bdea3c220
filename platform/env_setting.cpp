/*
 * Reads an environment variable as a decimal number and accepts it only if the whole text parses
 * and lies in range, so "12x", " 5", "+5", "0" and an overflowing number all give the fallback.
 */
#include "platform/env_setting.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace kasdor {

std::int64_t EnvSetting::positive(const char* name, std::int64_t fallback, std::int64_t max_value) {
  const char* text = std::getenv(name);
  if (text == nullptr)
    return fallback;
  const std::string_view s(text);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 1 ||
      value > max_value) {
    return fallback;
  }
  return value;
}

} // namespace kasdor
