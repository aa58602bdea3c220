#include "engine/frame_limiter.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

// Runs a simulated loop for one second of fake time with frames of `work_usec` each.
int frames_in_one_second(std::int64_t work_usec) {
  FrameLimiter limiter(60);
  std::int64_t now = 0;
  int frames = 0;
  while (now < 1'000'000) {
    ++frames;
    now += work_usec;
    now += limiter.wait_usec(now);
  }
  return frames;
}

TEST(FrameLimiter, HoldsSixtyFramesASecond) {
  struct Case {
    const char* what;
    std::int64_t work_usec;
    int min_frames, max_frames;
  } cases[] = {
      {"idle frames are capped", 0, 60, 61},
      {"light frames are capped", 5'000, 60, 61},
      {"frames slower than the cap run back to back", 25'000, 40, 40},
  };
  for (const Case& c : cases) {
    int n = frames_in_one_second(c.work_usec);
    EXPECT_GE(n, c.min_frames) << c.what;
    EXPECT_LE(n, c.max_frames) << c.what;
  }
}

TEST(FrameLimiter, AStallDoesNotCauseABurst) {
  FrameLimiter limiter(60);
  std::int64_t now = 0;
  now += limiter.wait_usec(now);
  now += 500'000; // half a second lost
  EXPECT_EQ(limiter.wait_usec(now), 0);
  // The next frame waits a full period again instead of racing to catch up.
  EXPECT_EQ(limiter.wait_usec(now), limiter.period_usec());
}

} // namespace
} // namespace kasdor
