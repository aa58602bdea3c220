#pragma once

#include <cstdint>

namespace kasdor {

// Holds a loop to a frame rate: after each frame it says how long to wait until the next one is
// due. Deadlines advance by whole periods, so short waits do not add up to drift; after a long
// stall it starts afresh instead of rushing frames to catch up.
class FrameLimiter {
public:
  explicit FrameLimiter(int frames_per_second = 60);
  std::int64_t period_usec() const { return _period; }
  // Microseconds to wait at `now_usec` (0 when the frame is already late).
  std::int64_t wait_usec(std::int64_t now_usec);

private:
  std::int64_t _period;
  std::int64_t _next = -1;
};

} // namespace kasdor
