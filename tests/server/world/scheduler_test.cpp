/*
 * Steps a Scheduler by hand through advance() and checks when callbacks run, in which order, and
 * what pending_count() reports afterwards. Time moves only by the seconds passed in, so the cases
 * need no clock and no sleeping. The schedule calls return an integer handle that cancel() takes,
 * and callbacks may themselves schedule, cancel or throw while a step is running. They capture the
 * tests' locals by reference, so the counters show their effect as soon as advance() returns.
 */
#include "server/world/scheduler.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/log.hpp"

#include <string>
#include <vector>

namespace kasdor {
namespace {

TEST(Scheduler, OneShotRunsOnceWhenItsDelayHasPassed) {
  Scheduler s;
  int runs = 0;
  s.schedule_once(1.0, [&] { ++runs; });
  s.advance(0.5);
  EXPECT_EQ(runs, 0);
  s.advance(0.5);
  EXPECT_EQ(runs, 1);
  s.advance(1.0);
  s.advance(1.0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s.pending_count(), 0);
}

TEST(Scheduler, RepeatingRunsOncePerIntervalAndStays) {
  Scheduler s;
  int runs = 0;
  s.schedule_repeating(1.0, [&] { ++runs; });
  for (int i = 0; i < 3; ++i)
    s.advance(1.0);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(s.pending_count(), 1);
}

// Repeated subtraction of 0.1 leaves a tiny positive remainder, so delays end one step late.
TEST(Scheduler, StepCountsOfTenthSecondSteps) {
  struct Case {
    const char* what;
    double delay;
    int expected_step;
  };
  // Rounding does not drift one way: after 600 subtractions the remainder of 60.0 is no longer
  // positive, so that row has no extra step.
  const Case cases[] = {
      {"half a second runs on the 6th step", 0.5, 6},
      {"one second runs on the 11th step", 1.0, 11},
      {"sixty seconds run on the 600th step", 60.0, 600},
  };
  for (const Case& c : cases) {
    Scheduler s;
    int ran_at = 0;
    // Declared outside the loop because the callback reads it by reference to record which
    // advance() is in progress.
    int step = 0;
    s.schedule_once(c.delay, [&] { ran_at = step; });
    // The bound of 700 makes an event that fails to run end in a failed expectation, with ran_at
    // still 0, instead of an endless loop.
    for (step = 1; step <= 700 && ran_at == 0; ++step)
      s.advance(0.1);
    EXPECT_EQ(ran_at, c.expected_step) << c.what;
  }
}

TEST(Scheduler, EventsDueTogetherRunInSchedulingOrderNotDeadlineOrder) {
  Scheduler s;
  std::string order;
  s.schedule_once(1.0, [&] { order += 'a'; });
  s.schedule_once(0.5, [&] { order += 'b'; });
  s.schedule_once(1.0, [&] { order += 'c'; });
  // One step covers both deadlines; sorting by deadline would give bac.
  s.advance(1.0);
  EXPECT_EQ(order, "abc");
}

TEST(Scheduler, CancelBeforeDueAndInsideCallbacks) {
  Scheduler s;
  int cancelled_runs = 0;
  const int never = s.schedule_once(1.0, [&] { ++cancelled_runs; });
  s.cancel(never);
  s.cancel(never); // twice changes nothing
  s.cancel(12345); // never issued
  s.advance(2.0);
  EXPECT_EQ(cancelled_runs, 0);
  EXPECT_EQ(s.pending_count(), 0);

  // A callback cancels another event due in the same step, and a repeating one cancels itself.
  int victim_runs = 0;
  int self_runs = 0;
  // Handles exist only after the schedule calls return, so the callbacks read these variables by
  // reference at run time.
  int victim = 0;
  int self = 0;
  s.schedule_once(1.0, [&] { s.cancel(victim); });
  victim = s.schedule_once(1.0, [&] { ++victim_runs; });
  self = s.schedule_repeating(1.0, [&] {
    if (++self_runs == 2)
      s.cancel(self);
  });
  for (int i = 0; i < 5; ++i)
    s.advance(1.0);
  EXPECT_EQ(victim_runs, 0);
  EXPECT_EQ(self_runs, 2);
  EXPECT_EQ(s.pending_count(), 0);
}

TEST(Scheduler, EventScheduledInsideACallbackWaitsForTheNextStep) {
  Scheduler s;
  int inner_runs = 0;
  s.schedule_once(1.0, [&] { s.schedule_once(0.0, [&] { ++inner_runs; }); });
  s.advance(1.0);
  EXPECT_EQ(inner_runs, 0);
  s.advance(0.0); // a delay of 0 runs at the next call, even one of zero length
  EXPECT_EQ(inner_runs, 1);
}

TEST(Scheduler, RepeatingWithIntervalZeroOrLessRunsOnce) {
  Scheduler s;
  int runs = 0;
  s.schedule_repeating(0.0, [&] { ++runs; });
  s.schedule_repeating(-1.0, [&] { ++runs; });
  s.advance(0.1);
  s.advance(0.1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(s.pending_count(), 0);
}

TEST(Scheduler, LongStepRunsARepeatingEventOnceAndItCatchesUpLater) {
  Scheduler s;
  int runs = 0;
  s.schedule_repeating(1.0, [&] { ++runs; });
  // Deadlines 1, 2 and 3 have passed, but one step runs the event once; the two zero-length steps
  // deliver the rest, and the next deadline is 4.
  s.advance(3.0); // behind by two intervals
  EXPECT_EQ(runs, 1);
  s.advance(0.0);
  s.advance(0.0);
  EXPECT_EQ(runs, 3);
  s.advance(0.0); // caught up: the phase is kept
  EXPECT_EQ(runs, 3);
}

TEST(Scheduler, HandlesAreNeverReused) {
  Scheduler s;
  const int a = s.schedule_once(0.0, [] {});
  s.advance(0.0);
  const int b = s.schedule_once(0.0, [] {});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST(Scheduler, ThrowingCallbackIsLoggedAndOthersStillRun) {
  ScopedLogCapture log;
  Scheduler s;
  int runs = 0;
  s.schedule_once(0.1, [] { throw std::runtime_error("boom"); });
  s.schedule_once(0.1, [&] { ++runs; });
  // One subtraction of 0.1 from 0.1 leaves exactly 0, so both events are due in this first step.
  s.advance(0.1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s.pending_count(), 0);
  EXPECT_TRUE(log.contains("Scheduler: event 1 failed: boom"));
}

} // namespace
} // namespace kasdor
