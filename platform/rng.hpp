#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>

namespace kasdor {

// Where random numbers come from. The game's rolls use only these two forms.
class RngSource {
public:
  virtual ~RngSource() = default;
  // Uniform whole number in [low, high], both included (low <= high).
  virtual std::int64_t int_in(std::int64_t low, std::int64_t high) = 0;
  // Uniform real in [low, high].
  virtual double real_in(double low, double high) = 0;
};

class SeededRngSource : public RngSource {
public:
  explicit SeededRngSource(std::uint64_t seed) : _engine(seed) {}
  std::int64_t int_in(std::int64_t low, std::int64_t high) override;
  double real_in(double low, double high) override;

private:
  std::mt19937_64 _engine;
};

// Returns queued values first (clamped into the asked range), then falls back to `when_empty`.
class ScriptedRngSource : public RngSource {
public:
  enum class WhenEmpty { LOW, HIGH, SEEDED };
  explicit ScriptedRngSource(WhenEmpty when_empty = WhenEmpty::SEEDED, std::uint64_t seed = 1)
      : _when_empty(when_empty), _fallback(seed) {}
  void push_int(std::int64_t v) { _ints.push_back(v); }
  void push_real(double v) { _reals.push_back(v); }
  void set_when_empty(WhenEmpty w) { _when_empty = w; }
  std::int64_t int_in(std::int64_t low, std::int64_t high) override;
  double real_in(double low, double high) override;
  std::size_t ints_left() const { return _ints.size(); }
  std::size_t reals_left() const { return _reals.size(); }

private:
  WhenEmpty _when_empty;
  SeededRngSource _fallback;
  std::deque<std::int64_t> _ints;
  std::deque<double> _reals;
};

// The one process-wide generator, seeded from the operating system.
class Rng {
public:
  // Both bounds included; swapped bounds are put in order.
  static std::int64_t randi_range(std::int64_t low, std::int64_t high);
  static double randf_range(double low, double high);
  // Uniform real in [0, 1].
  static double randf() { return randf_range(0.0, 1.0); }
  // A chance in percent succeeds when a uniform real from 0 to 100 is at or below it.
  static bool chance_percent(double percent) { return randf_range(0.0, 100.0) <= percent; }

  // Tests install a scripted or seeded source; the previous one is dropped.
  static void install(std::unique_ptr<RngSource> source);
  static void reset_to_os_seed();
  static RngSource& source();
};

} // namespace kasdor
