/*
 * Checks how frame time of any length becomes fixed steps of 0.1 s. Frame time is added to an
 * accumulator, whole steps are taken from it, at most ten per frame, and the rest stays owed.
 * Steps are counted through an event in the simulation's own scheduler, and the last test calls
 * the world tick directly.
 */
#include "server/simulation/simulation.hpp"

#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/world.hpp"

namespace kasdor {
namespace {

// Counts world ticks through the scheduler: an event that is always due runs once per step.
int install_step_counter(Simulation& simulation, int& steps) {
  // Captures the counter by reference, so it must live as long as frames are processed.
  return simulation.scheduler().schedule_repeating(1e-9, [&steps] { ++steps; });
}

TEST(Simulation, NothingRunsBeforeStart) {
  Simulation simulation;
  int steps = 0;
  install_step_counter(simulation, steps);
  simulation.process_frame(1.0);
  EXPECT_EQ(steps, 0);
  // Time that passes before the start is not saved up for later.
  EXPECT_EQ(simulation.accumulator(), 0.0);
}

TEST(Simulation, LongFrameRunsTenTicksWarnsAndKeepsTheRestOwed) {
  World world;
  Simulation simulation;
  simulation.start(world);
  int steps = 0;
  install_step_counter(simulation, steps);
  ScopedLogCapture log;

  // 2.5 s hold 25 steps. Ten run and use 1.0 s, so 1.5 s stay owed.
  simulation.process_frame(2.5);
  EXPECT_EQ(steps, 10);
  EXPECT_NEAR(simulation.accumulator(), 1.5, 1e-9);
  EXPECT_TRUE(log.contains("Simulation: catch-up capped at 10 ticks this frame -- 1.50s of "
                           "simulation time still owed (a frame-time spike happened; this will "
                           "resolve gradually over the next frames instead of blocking)."));

  log.clear();
  // 1.5 + 0.016 - 1.0 leaves 0.516, which the log rounds to 0.52.
  simulation.process_frame(0.016);
  EXPECT_EQ(steps, 20);
  EXPECT_NEAR(simulation.accumulator(), 0.516, 1e-9);
  EXPECT_TRUE(log.contains("0.52s of simulation time still owed"));

  // Paid back at up to ten steps a frame; no warning once less than a step is owed.
  log.clear();
  // Adds no time, so the five steps come from the debt alone and 0.016 s remain.
  simulation.process_frame(0.0);
  EXPECT_EQ(steps, 25);
  EXPECT_LT(simulation.accumulator(), simulation.tick_rate());
  EXPECT_FALSE(log.contains("catch-up capped"));
}

TEST(Simulation, OrdinaryFramesAccumulateIntoWholeSteps) {
  World world;
  Simulation simulation;
  simulation.start(world);
  int steps = 0;
  install_step_counter(simulation, steps);
  for (int i = 0; i < 6; ++i)
    simulation.process_frame(1.0 / 60.0); // 0.1 s of frames
  // Rounding may leave six sixtieths just short of a whole step, so 0 and 1 are both accepted.
  EXPECT_LE(steps, 1);
  for (int i = 0; i < 54; ++i)
    simulation.process_frame(1.0 / 60.0);
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 10);
}

TEST(Simulation, StartSchedulesTheThirtySecondTimingReport) {
  World world;
  Simulation simulation;
  simulation.start(world);
  EXPECT_EQ(simulation.scheduler().pending_count(), 1);
}

TEST(WorldTick, OneTickAdvancesTheSchedulerByItsDeltaFirst) {
  World world;
  Scheduler scheduler;
  bool ran = false;
  scheduler.schedule_once(1.0, [&] { ran = true; });
  // The delta equals the event's delay, so the event is due within this very tick.
  WorldTick::tick(world, scheduler, 1.0);
  EXPECT_TRUE(ran);
}

} // namespace
} // namespace kasdor
