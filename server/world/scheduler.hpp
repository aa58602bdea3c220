#pragma once

#include <functional>
#include <map>
#include <memory>

namespace kasdor {

// Delayed and repeating callbacks on simulation time. Time moves only through advance(), so a
// timer follows the simulation's steps, not the wall clock.
class Scheduler {
public:
  using Callback = std::function<void()>;

  struct _ScheduledEvent {
    int id = 0;
    std::shared_ptr<Callback> callback;
    double time_remaining = 0.0;
    double interval = 0.0; // 0 for a one-shot event
  };

  // Handles count from 1 and are never reused.
  int schedule_once(double delay_sec, Callback callback);
  // First run one interval after scheduling; an interval of 0 or less runs once.
  int schedule_repeating(double interval_sec, Callback callback);
  // Unknown or finished handles change nothing; safe from inside any callback.
  void cancel(int handle);
  void advance(double delta);
  int pending_count() const { return static_cast<int>(_events.size()); }
  bool is_scheduled(int handle) const { return _events.count(handle) != 0; }

private:
  int add(double delay, double interval, Callback callback);

  // Handles grow with every schedule, so key order is scheduling order.
  std::map<int, _ScheduledEvent> _events;
  int _next_id = 1;
};

} // namespace kasdor
