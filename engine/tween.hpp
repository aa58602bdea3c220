#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/signal.hpp"

namespace kasdor {

enum class Ease { LINEAR, QUAD_IN, QUAD_OUT, QUAD_IN_OUT, CUBIC_OUT, SINE_IN_OUT };
double apply_ease(Ease ease, double t);

// Animates values over time. Tracks run side by side, each after its own delay; chain() makes
// the tracks added next start when everything before has ended. The tween stops (without
// finishing) when its owner is freed, and emits `finished` once when every track is done.
class Tween {
public:
  explicit Tween(LifetimeToken owner) : _owner(std::move(owner)) {}

  // The general track: `apply` receives the eased progress from 0 to 1.
  Tween& track(double seconds, std::function<void(double)> apply, Ease ease = Ease::LINEAR,
               double delay = 0.0);
  Tween& tween_float(float from, float to, double seconds, std::function<void(float)> set,
                     Ease ease = Ease::LINEAR, double delay = 0.0);
  Tween& tween_vector2(Vector2 from, Vector2 to, double seconds, std::function<void(Vector2)> set,
                       Ease ease = Ease::LINEAR, double delay = 0.0);
  Tween& tween_color(Color from, Color to, double seconds, std::function<void(Color)> set,
                     Ease ease = Ease::LINEAR, double delay = 0.0);
  // A callback at a moment (after everything before when chained).
  Tween& callback(std::function<void()> fn, double delay = 0.0);
  Tween& chain();
  // Keep running while the screen is paused.
  Tween& set_process_always(bool on) {
    _always = on;
    return *this;
  }
  bool process_always() const { return _always; }

  void kill() { _killed = true; }
  bool is_running() const { return !_killed && !_done && !_owner_gone(); }
  double total_seconds() const;

  // Advances by `delta`; false once it has finished or was stopped.
  bool advance(double delta);

  Signal<> finished;

private:
  struct Track {
    double start = 0, seconds = 0;
    Ease ease = Ease::LINEAR;
    std::function<void(double)> apply;
    std::function<void()> once;
    bool done = false;
  };
  bool _owner_gone() const { return _tracked && _owner.expired(); }

  LifetimeToken _owner;
  bool _tracked = true;
  std::vector<Track> _tracks;
  double _chain_start = 0;
  double _elapsed = 0;
  bool _always = false;
  bool _killed = false;
  bool _done = false;
};

} // namespace kasdor
