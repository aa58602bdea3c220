/*
 * Moves a puppet through its queued steps in straight lines: push() adds a step, advance() carries
 * the running one on and starts the next, and the callbacks report each start and the end of the
 * walk.
 */
#include "client/entities/puppet_step_queue.hpp"

namespace kasdor {

void PuppetStepQueue::push(Step step, Vector2 current) {
  _queue.push_back(step);
  if (_queue.size() > MAX_QUEUED) {
    _queue.clear();
    _queue.push_back(step);
    // With no step running, the newest one starts below from where the puppet stands.
    _running.reset();
  }
  if (!_running)
    start_next(current);
}

void PuppetStepQueue::start_next(Vector2 current) {
  if (_queue.empty()) {
    if (on_idle)
      on_idle();
    return;
  }
  Step step = _queue.front();
  _queue.pop_front();
  // A step of 0.3 s with two more waiting behind it takes 0.3 / 3 = 0.1 s.
  double seconds = step.duration / (1.0 + static_cast<double>(_queue.size()));
  _running = Running{current, step.position, seconds, 0.0};
  if (on_step_started)
    on_step_started(step.position - current, seconds);
}

Vector2 PuppetStepQueue::advance(double delta, Vector2 current) {
  if (!_running)
    return current;
  Running& r = *_running;
  r.elapsed += delta;
  // A step of zero or negative length in time arrives on the first advance, without a division by
  // zero.
  if (r.seconds > 0 && r.elapsed < r.seconds) {
    float t = static_cast<float>(r.elapsed / r.seconds);
    return r.from + (r.to - r.from) * t;
  }
  // Copied before the reset, which ends the object that r refers to.
  Vector2 arrived = r.to;
  _running.reset();
  start_next(arrived);
  return arrived;
}

void PuppetStepQueue::clear() {
  _queue.clear();
  _running.reset();
}

} // namespace kasdor
