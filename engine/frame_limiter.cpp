#include "engine/frame_limiter.hpp"

#include <algorithm>

namespace kasdor {

FrameLimiter::FrameLimiter(int fps) : _period(1'000'000 / std::max(1, fps)) {}

std::int64_t FrameLimiter::wait_usec(std::int64_t now) {
  if (_next < 0)
    _next = now;
  _next += _period;
  if (now > _next) {
    // Late by more than a frame: skip what was missed.
    if (now - _next > _period)
      _next = now;
    return 0;
  }
  return _next - now;
}

} // namespace kasdor
