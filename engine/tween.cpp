/*
 * Plays a list of timed tracks against one elapsed clock. The building methods append entries
 * whose start times are fixed at that moment; advance() then moves the clock, runs each track that
 * is due and emits finished after the last. Setters and callbacks run inside advance() and may
 * stop the tween, so it checks for that after each one.
 */
#include "engine/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kasdor {

// Progress is clamped first, so the curves start at 0 and end at 1. At 0.5 QUAD_IN gives 0.25,
// QUAD_OUT 0.75 and CUBIC_OUT 0.875.
double apply_ease(Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
  case Ease::LINEAR:
    return t;
  case Ease::QUAD_IN:
    return t * t;
  case Ease::QUAD_OUT:
    return 1.0 - (1.0 - t) * (1.0 - t);
  case Ease::QUAD_IN_OUT:
    return t < 0.5 ? 2 * t * t : 1.0 - std::pow(-2 * t + 2, 2) / 2;
  case Ease::CUBIC_OUT:
    return 1.0 - std::pow(1.0 - t, 3);
  case Ease::SINE_IN_OUT:
    return -(std::cos(std::numbers::pi * t) - 1.0) / 2.0;
  }
  return t;
}

Tween& Tween::track(double seconds, std::function<void(double)> apply, Ease ease, double delay) {
  Track t;
  t.start = _chain_start + std::max(0.0, delay);
  t.seconds = std::max(0.0, seconds);
  t.ease = ease;
  t.apply = std::move(apply);
  _tracks.push_back(std::move(t));
  return *this;
}

Tween& Tween::tween_float(float from, float to, double seconds, std::function<void(float)> set,
                          Ease ease, double delay) {
  return track(
      seconds, [=](double k) { set(from + (to - from) * static_cast<float>(k)); }, ease, delay);
}

Tween& Tween::tween_vector2(Vector2 from, Vector2 to, double seconds,
                            std::function<void(Vector2)> set, Ease ease, double delay) {
  return track(
      seconds,
      [=](double k) {
        float f = static_cast<float>(k);
        set({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      },
      ease, delay);
}

Tween& Tween::tween_color(Color from, Color to, double seconds, std::function<void(Color)> set,
                          Ease ease, double delay) {
  return track(
      seconds,
      [=](double k) {
        float f = static_cast<float>(k);
        set({from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
             from.b + (to.b - from.b) * f, from.a + (to.a - from.a) * f});
      },
      ease, delay);
}

Tween& Tween::callback(std::function<void()> fn, double delay) {
  Track t;
  t.start = _chain_start + std::max(0.0, delay);
  t.once = std::move(fn);
  _tracks.push_back(std::move(t));
  return *this;
}

// Tracks of 1 second and of 1 second after a 0.5 delay end at 1.5, so a track added next with a
// delay of 0.2 starts at 1.7.
Tween& Tween::chain() {
  _chain_start = total_seconds();
  return *this;
}

double Tween::total_seconds() const {
  double end = _chain_start;
  for (const Track& t : _tracks)
    end = std::max(end, t.start + t.seconds);
  return end;
}

bool Tween::advance(double delta) {
  if (_killed || _done)
    return false;
  if (_owner_gone()) {
    _killed = true;
    return false;
  }
  _elapsed += delta;
  for (std::size_t i = 0; i < _tracks.size(); ++i) {
    // A hair of slack so that frame steps summing to a duration end it exactly.
    if (_tracks[i].done || _elapsed + 1e-9 < _tracks[i].start)
      continue;
    // Callbacks may free the owner or kill the tween: copy what is needed first.
    Track& t = _tracks[i];
    if (t.once) {
      // Set before the call, since the callback may add tracks and move the vector's storage,
      // leaving t dangling.
      t.done = true;
      auto fn = t.once;
      fn();
    } else {
      // A track of no length goes straight to 1, which avoids dividing by zero. With start 0.5 and
      // length 2, an elapsed time of 1.5 gives 0.5.
      double k = t.seconds <= 0 ? 1.0 : (_elapsed - t.start) / t.seconds;
      if (k >= 1.0 - 1e-9) {
        k = 1.0;
        t.done = true;
      }
      auto fn = t.apply;
      fn(apply_ease(t.ease, k));
    }
    if (_killed || _owner_gone())
      return false;
  }
  // Holds for an empty list too, so a tween without tracks finishes on its first advance.
  if (std::all_of(_tracks.begin(), _tracks.end(), [](const Track& t) { return t.done; })) {
    _done = true;
    finished.emit();
    return false;
  }
  return true;
}

} // namespace kasdor
