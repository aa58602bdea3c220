#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/signal.hpp"

namespace kasdor {

class Node;
class Tween;

// What a screen runs on frame time besides its nodes: timers, tweens, frame waits and deferred
// calls. Each is dropped when its owner is freed first; callbacks may add more while they run.
class FrameCallbacks {
public:
  using TimerId = std::uint64_t;

  TimerId after(double seconds, LifetimeToken owner, std::function<void()> fn);
  TimerId every(double seconds, LifetimeToken owner, std::function<void()> fn);
  bool cancel_timer(TimerId id);
  // Also keeps running while paused.
  void set_timer_process_always(TimerId id, bool on);
  Tween& create_tween(LifetimeToken owner);
  void wait_frames(Node& node, int frames, std::function<void()> fn);
  void call_deferred(LifetimeToken owner, std::function<void()> fn);

  // One frame's share, in the frame's order; while paused only what processes always runs.
  void run_timers(double delta, bool paused);
  void run_tweens(double delta, bool paused);
  void run_waits();
  void run_deferred();
  // Drops everything without running it.
  void clear();

private:
  struct Timer {
    TimerId id;
    LifetimeToken owner;
    double remaining;
    double interval;
    bool repeat;
    bool always;
    bool cancelled;
    std::function<void()> fn;
  };
  struct Wait {
    std::weak_ptr<Node> node;
    int frames;
    std::function<void()> fn;
  };
  struct Deferred {
    LifetimeToken owner;
    std::function<void()> fn;
  };

  std::vector<Timer> _timers;
  TimerId _next_timer = 1;
  std::vector<std::shared_ptr<Tween>> _tweens;
  std::vector<Wait> _waits;
  std::vector<Deferred> _deferred;
};

} // namespace kasdor
