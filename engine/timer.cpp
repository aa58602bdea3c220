/*
 * Counts frame time down and fires at most once per step, carrying lateness over when repeating:
 * with a wait of 1, ending 0.2 late leaves 0.8.
 */
#include "engine/timer.hpp"

namespace kasdor {

void Timer::start(double seconds) {
  if (seconds > 0)
    _wait = seconds;
  _left = _wait;
  _running = true;
}

void Timer::process(double delta) {
  if (!_running)
    return;
  _left -= delta;
  if (_left > 1e-9)
    return;
  if (_one_shot) {
    _running = false;
  } else {
    _left += _wait;
    if (_left <= 0)
      _left = _wait;
  }
  timeout.emit();
}

} // namespace kasdor
