/*
 * Checks that time and randomness can be replaced for tests: a fake clock that moves only on
 * request, and a scripted generator that serves queued values before its fallback. Both are
 * reached through static calls, so the tests have to put the real source back, by leaving a scope
 * or by an explicit reset.
 */
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/rng.hpp"

namespace kasdor {
namespace {

TEST(Clock, FakeTimeMovesOnlyWhenTold) {
  {
    ScopedFakeClock clock(5000, 1000.0);
    EXPECT_EQ(Clock::now_ms(), 5000);
    Clock::advance_both_ms(1500);
    EXPECT_EQ(Clock::now_ms(), 6500);
    EXPECT_DOUBLE_EQ(Clock::unix_seconds(), 1001.5);
    // 5000 + 1500 = 6500 ms, read here in microseconds; the Unix time moved by the same 1.5 s.
    EXPECT_EQ(Clock::now_usec(), 6'500'000);
  }
  EXPECT_FALSE(Clock::is_fake());
  EXPECT_GT(Clock::unix_seconds(), 1.6e9);
}

TEST(Rng, ScriptedValuesComeFirstAndAreClampedToTheRange) {
  auto source = std::make_unique<ScriptedRngSource>(ScriptedRngSource::WhenEmpty::HIGH);
  source->push_int(3);
  source->push_int(99);
  source->push_real(0.25);
  Rng::install(std::move(source));
  EXPECT_EQ(Rng::randi_range(1, 10), 3);
  EXPECT_EQ(Rng::randi_range(1, 10), 10); // 99 clamped
  EXPECT_EQ(Rng::randi_range(10, 1), 10); // swapped bounds, empty queue: the high end
  EXPECT_EQ(Rng::randf_range(0.0, 1.0), 0.25);
  EXPECT_TRUE(Rng::chance_percent(100.0));
  // The checks above are EXPECTs, which carry on after a failure, so the script is removed even
  // then.
  Rng::reset_to_os_seed();
}

TEST(Rng, OsSeededRollsStayInsideBothBounds) {
  Rng::reset_to_os_seed();
  // Seeing 1 and 3 shows that both bounds are included.
  bool saw_low = false, saw_high = false;
  for (int i = 0; i < 2000; ++i) {
    std::int64_t v = Rng::randi_range(1, 3);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    saw_low |= v == 1;
    saw_high |= v == 3;
  }
  EXPECT_TRUE(saw_low && saw_high);
}

} // namespace
} // namespace kasdor
