#include "server/world/scheduler.hpp"

#include <exception>
#include <string>
#include <vector>

#include "platform/log.hpp"

namespace kasdor {

int Scheduler::schedule_once(double delay_sec, Callback callback) {
  return add(delay_sec, 0.0, std::move(callback));
}

int Scheduler::schedule_repeating(double interval_sec, Callback callback) {
  return add(interval_sec, interval_sec, std::move(callback));
}

int Scheduler::add(double delay, double interval, Callback callback) {
  const int id = _next_id++;
  _ScheduledEvent event;
  event.id = id;
  event.callback = std::make_shared<Callback>(std::move(callback));
  event.time_remaining = delay;
  event.interval = interval;
  _events.emplace(id, std::move(event));
  return id;
}

void Scheduler::cancel(int handle) { _events.erase(handle); }

void Scheduler::advance(double delta) {
  // The due list is fixed before any callback runs: what a callback schedules waits for the
  // next step.
  std::vector<int> due;
  for (auto& [id, event] : _events) {
    event.time_remaining -= delta;
    if (event.time_remaining <= 0.0)
      due.push_back(id);
  }
  for (int id : due) {
    auto it = _events.find(id);
    if (it == _events.end())
      continue; // cancelled by an earlier callback of this step
    // Hold the callback: it may cancel its own event and so destroy the stored copy.
    std::shared_ptr<Callback> callback = it->second.callback;
    // A failing timer must not take the server loop down with it.
    try {
      if (*callback)
        (*callback)();
    } catch (const std::exception& e) {
      Log::error(std::string("Scheduler: event ") + std::to_string(id) + " failed: " + e.what());
    } catch (...) {
      Log::error("Scheduler: event " + std::to_string(id) + " failed");
    }
    it = _events.find(id);
    if (it == _events.end())
      continue;
    if (it->second.interval > 0.0) {
      it->second.time_remaining += it->second.interval;
    } else {
      _events.erase(it);
    }
  }
}

} // namespace kasdor
