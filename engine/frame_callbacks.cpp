/*
 * Keeps timers, tweens, frame waits and deferred calls in four lists, each advanced by its own run
 * method. Callbacks may register more work during a run, so no runner holds an iterator or
 * reference into a live list while calling one. Owners are checked just before a timer, wait or
 * deferred call runs, because an earlier callback may have freed them.
 */
#include "engine/frame_callbacks.hpp"

#include <algorithm>

#include "engine/node.hpp"
#include "engine/tween.hpp"

namespace kasdor {

namespace {
// Bounds calls that keep deferring new ones; what is left after 16 rounds stays queued for the
// next run_deferred.
constexpr int MAX_DEFERRED_ROUNDS = 16;
} // namespace

void FrameCallbacks::run_timers(double delta, bool paused) {
  for (std::size_t i = 0; i < _timers.size(); ++i) {
    Timer& t = _timers[i];
    if (t.cancelled)
      continue;
    if (t.owner.expired()) {
      t.cancelled = true;
      continue;
    }
    if (paused && !t.always)
      continue;
    t.remaining -= delta;
    // Ten steps of 0.1 taken from 1.0 leave about 1e-16, which without this tolerance would cost
    // another frame.
    if (t.remaining > 1e-9)
      continue;
    if (t.repeat) {
      // The overrun carries over: at 0.05 late, an interval of 0.5 next waits 0.45. After a stall
      // longer than the interval the missed beats are dropped.
      t.remaining += t.interval;
      if (t.remaining <= 0)
        t.remaining = t.interval;
    } else {
      t.cancelled = true;
    }
    auto fn = t.fn; // the callback may add timers (and move this vector)
    fn();
  }
  std::erase_if(_timers, [](const Timer& t) { return t.cancelled; });
}

void FrameCallbacks::run_tweens(double delta, bool paused) {
  // The copy keeps a tween alive while it advances, even if a callback calls clear.
  std::vector<std::shared_ptr<Tween>> running = _tweens;
  for (auto& tw : running) {
    if (paused && !tw->process_always())
      continue;
    tw->advance(delta);
  }
  std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

void FrameCallbacks::run_waits() {
  std::vector<Wait> due;
  for (auto& w : _waits) {
    if (--w.frames <= 0)
      due.push_back(w);
  }
  // Taken out before the callbacks run, so a wait they add is first counted down in the next run.
  std::erase_if(_waits, [](const Wait& w) { return w.frames <= 0; });
  for (auto& w : due) {
    std::shared_ptr<Node> n = w.node.lock();
    if (n && !n->is_freed() && n->is_inside_tree())
      w.fn();
  }
}

void FrameCallbacks::run_deferred() {
  for (int round = 0; round < MAX_DEFERRED_ROUNDS && !_deferred.empty(); ++round) {
    std::vector<Deferred> batch;
    batch.swap(_deferred);
    for (auto& d : batch) {
      if (!d.owner.expired())
        d.fn();
    }
  }
}

FrameCallbacks::TimerId FrameCallbacks::after(double seconds, LifetimeToken owner,
                                              std::function<void()> fn) {
  TimerId id = _next_timer++;
  _timers.push_back(
      {id, std::move(owner), std::max(0.0, seconds), 0, false, false, false, std::move(fn)});
  return id;
}

FrameCallbacks::TimerId FrameCallbacks::every(double seconds, LifetimeToken owner,
                                              std::function<void()> fn) {
  TimerId id = _next_timer++;
  double interval = std::max(seconds, 1e-3);
  _timers.push_back({id, std::move(owner), interval, interval, true, false, false, std::move(fn)});
  return id;
}

bool FrameCallbacks::cancel_timer(TimerId id) {
  for (auto& t : _timers) {
    if (t.id == id && !t.cancelled) {
      // Only marked here; run_timers erases later, since erasing now would shift the indices of a
      // pass under way.
      t.cancelled = true;
      return true;
    }
  }
  return false;
}

void FrameCallbacks::set_timer_process_always(TimerId id, bool on) {
  for (auto& t : _timers) {
    if (t.id == id)
      t.always = on;
  }
}

Tween& FrameCallbacks::create_tween(LifetimeToken owner) {
  _tweens.push_back(std::make_shared<Tween>(std::move(owner)));
  return *_tweens.back();
}

void FrameCallbacks::wait_frames(Node& node, int frames, std::function<void()> fn) {
  _waits.push_back({node.shared(), std::max(1, frames), std::move(fn)});
}

void FrameCallbacks::call_deferred(LifetimeToken owner, std::function<void()> fn) {
  _deferred.push_back({std::move(owner), std::move(fn)});
}

// The id counter is not reset, so an old id cannot cancel a newer timer.
void FrameCallbacks::clear() {
  _tweens.clear();
  _timers.clear();
  _deferred.clear();
  _waits.clear();
}

} // namespace kasdor
