#pragma once

#include "server/world/scheduler.hpp"

namespace kasdor {

class World;

// Turns the main loop's frame time into fixed 0.1 s steps of the world tick, at most
// MAX_CATCH_UP_TICKS_PER_FRAME per frame; the rest stays owed for later frames.
class Simulation {
public:
  static constexpr int MAX_CATCH_UP_TICKS_PER_FRAME = 10;

  // Remembers the world, clears the accumulator and starts the 30 s timing report.
  void start(World& world);
  // One frame of the server loop; nothing before start().
  void process_frame(double delta);

  Scheduler& scheduler() { return _scheduler; }
  World* world() const { return _world; }
  double tick_rate() const { return _tick_rate; }
  double accumulator() const { return _accumulator; }

private:
  double _tick_rate = 0.1;
  Scheduler _scheduler;
  World* _world = nullptr;
  double _accumulator = 0.0;
};

} // namespace kasdor
