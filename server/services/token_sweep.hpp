#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kasdor {

// Removes expired hand-off records while a server runs, so tokens that were issued and never
// presented do not pile up until the next start. Once an interval it lists the table, then
// checks a few records per step, so no frame pays for a large table at once.
class TokenSweep {
public:
  static constexpr std::int64_t INTERVAL_MS = 60'000;
  static constexpr std::size_t RECORDS_PER_STEP = 32;

  // The first pass comes one interval after `now_ms`.
  explicit TokenSweep(std::int64_t now_ms = 0) : _next_pass_ms(now_ms + INTERVAL_MS) {}

  // Once per frame, with the monotonic clock; answers how many records this step removed.
  int step(std::int64_t now_ms);
  // Records of the current pass still to check.
  std::size_t remaining() const { return _keys.size() - _next; }

private:
  std::vector<std::string> _keys;
  std::size_t _next = 0;
  std::int64_t _next_pass_ms;
};

} // namespace kasdor
