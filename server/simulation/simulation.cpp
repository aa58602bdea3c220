/*
 * Drives the world tick at a fixed step by collecting frame time in an accumulator and spending it
 * in whole steps, so the tick gets the same delta at any frame rate.
 */
#include "server/simulation/simulation.hpp"

#include <cstdio>

#include "platform/log.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/simulation/world_tick.hpp"

namespace kasdor {

void Simulation::start(World& world) {
  _world = &world;
  _accumulator = 0.0;
  _scheduler.schedule_repeating(PerformanceProfiler::REPORT_INTERVAL_SEC,
                                [] { PerformanceProfiler::instance().print_and_reset_report(); });
}

void Simulation::process_frame(double delta) {
  if (!_world)
    return;
  _accumulator += delta;
  int steps = 0;
  // A total of 0.25 s runs two ticks and keeps 0.05. A total of 1.55 s stops at ten ticks, keeps
  // 0.55 and logs the warning.
  while (_accumulator >= _tick_rate && steps < MAX_CATCH_UP_TICKS_PER_FRAME) {
    _accumulator -= _tick_rate;
    ++steps;
    WorldTick::tick(*_world, _scheduler, _tick_rate);
  }
  if (_accumulator >= _tick_rate) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "Simulation: catch-up capped at %d ticks this frame -- %.2fs of simulation time "
                  "still owed (a frame-time spike happened; this will resolve gradually over the "
                  "next frames instead of blocking).",
                  MAX_CATCH_UP_TICKS_PER_FRAME, _accumulator);
    Log::warn(line);
  }
}

} // namespace kasdor
