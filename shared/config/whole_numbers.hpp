#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Real-to-integer steps of the formulas. Stored records can carry any real, so a value that
// is not finite or lies outside the 64-bit range never reaches an undefined conversion.
namespace kasdor::whole_numbers {

// Integer part, truncated toward zero; NaN gives 0, out-of-range values saturate.
inline std::int64_t truncate(double v) {
  if (std::isnan(v))
    return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double LIMIT = 9223372036854775808.0;
  if (v >= LIMIT)
    return std::numeric_limits<std::int64_t>::max();
  if (v <= -LIMIT)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

inline std::int64_t ceiling(double v) { return truncate(std::ceil(v)); }

// Nearest integer, halves away from zero.
inline std::int64_t round_half_away(double v) { return truncate(std::round(v)); }

// Sums and differences of stored values saturate instead of overflowing.
inline std::int64_t add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r))
    return r;
  return b > 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t subtract(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r))
    return r;
  return b < 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}

// Adds the amount into the total; false, the total unchanged, when the sum would pass the
// 64-bit range: for balances, where a clamped sum would make or lose value.
inline bool checked_add(std::int64_t& into, std::int64_t amount) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(into, amount, &sum))
    return false;
  into = sum;
  return true;
}

// Typed text that is a whole number: digits with an optional sign, nothing else (no blanks).
// A number outside the 64-bit range is not a whole number.
inline std::optional<std::int64_t> parse(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
    digits.remove_prefix(1);
  if (digits.empty())
    return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9')
      return std::nullopt;
  // from_chars takes a leading minus but no plus.
  std::string_view number = text.front() == '+' ? digits : text;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size())
    return std::nullopt;
  return v;
}

} // namespace kasdor::whole_numbers
