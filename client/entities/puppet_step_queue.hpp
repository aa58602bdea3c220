#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "engine/geometry.hpp"

namespace kasdor {

// The steps a puppet walks to follow the server. At most MAX_QUEUED steps wait; one more
// replaces them all by the newest and stops the running step where it stands, so a puppet never
// lags far behind. A step walks its duration divided by one plus the steps still waiting
// behind it, so a backlog is walked faster. Driven by advance() every frame; no clock of its own.
class PuppetStepQueue {
public:
  static constexpr std::size_t MAX_QUEUED = 3;
  static constexpr double DEFAULT_STEP_SECONDS = 0.1;

  struct Step {
    Vector2 position;
    double duration = DEFAULT_STEP_SECONDS;
  };

  // Called when a step starts moving, with its direction (target minus where the puppet is)
  // and the time it will take.
  std::function<void(Vector2 direction, double seconds)> on_step_started;
  // Called when the last step has arrived and nothing waits.
  std::function<void()> on_idle;

  // Queues a step; `current` is where the puppet stands now. A step starts at once when none is
  // running. Returns where the puppet is after the call (unchanged).
  void push(Step step, Vector2 current);
  // Moves the running step on by `delta` seconds and returns the puppet's new position; a step
  // that arrives starts the next one from its end.
  Vector2 advance(double delta, Vector2 current);
  // Empties the queue and stops the running step where it is.
  void clear();

  bool walking() const { return _running.has_value(); }
  std::size_t waiting() const { return _queue.size(); }
  // The time of the running step (0 when none).
  double running_seconds() const { return _running ? _running->seconds : 0.0; }

private:
  struct Running {
    Vector2 from, to;
    double seconds = 0, elapsed = 0;
  };
  void start_next(Vector2 current);

  std::deque<Step> _queue;
  std::optional<Running> _running;
};

} // namespace kasdor
