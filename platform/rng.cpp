/*
 * Draws random numbers from one replaceable process-wide source. Rng puts the bounds in order and
 * passes the draw to whatever source slot() holds, be it engine-driven or scripted. Both sources
 * count on low <= high, so code that calls a source directly must order the bounds itself.
 */
#include "platform/rng.hpp"

#include <algorithm>
#include <utility>

namespace kasdor {

std::int64_t SeededRngSource::int_in(std::int64_t low, std::int64_t high) {
  return std::uniform_int_distribution<std::int64_t>(low, high)(_engine);
}

double SeededRngSource::real_in(double low, double high) {
  if (low == high)
    return low;
  // uniform_real_distribution is half-open; the top is unreachable only with measure zero.
  return std::uniform_real_distribution<double>(low, high)(_engine);
}

namespace {

// The next scripted value, kept within the bounds; once the script runs out, a bound or the
// seeded fallback's draw.
template <typename T, typename Draw>
T next_scripted(std::deque<T>& script, ScriptedRngSource::WhenEmpty when_empty, T low, T high,
                Draw fallback) {
  if (!script.empty()) {
    // A queued value is used up even when clamped: a queued 9 asked for in 1 to 6 gives 6 and is
    // gone.
    const T v = script.front();
    script.pop_front();
    return std::clamp(v, low, high);
  }
  switch (when_empty) {
  case ScriptedRngSource::WhenEmpty::LOW:
    return low;
  case ScriptedRngSource::WhenEmpty::HIGH:
    return high;
  case ScriptedRngSource::WhenEmpty::SEEDED:
    break;
  }
  // Called only here, so the fallback engine advances only on an empty script set to SEEDED.
  return fallback();
}

} // namespace

std::int64_t ScriptedRngSource::int_in(std::int64_t low, std::int64_t high) {
  return next_scripted(_ints, _when_empty, low, high, [&] { return _fallback.int_in(low, high); });
}

double ScriptedRngSource::real_in(double low, double high) {
  return next_scripted(_reals, _when_empty, low, high,
                       [&] { return _fallback.real_in(low, high); });
}

namespace {
std::unique_ptr<RngSource> make_os_seeded() {
  std::random_device rd;
  std::uint64_t seed = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  return std::make_unique<SeededRngSource>(seed);
}

// Built on first use. install and reset_to_os_seed destroy the old source, so a reference kept
// from source() must not outlive them.
std::unique_ptr<RngSource>& slot() {
  static std::unique_ptr<RngSource> s = make_os_seeded();
  return s;
}
} // namespace

RngSource& Rng::source() { return *slot(); }
// source() dereferences the slot, so the pointer installed must not be null.
void Rng::install(std::unique_ptr<RngSource> source) { slot() = std::move(source); }
void Rng::reset_to_os_seed() { slot() = make_os_seeded(); }

std::int64_t Rng::randi_range(std::int64_t low, std::int64_t high) {
  if (low > high)
    std::swap(low, high);
  return source().int_in(low, high);
}

double Rng::randf_range(double low, double high) {
  if (low > high)
    std::swap(low, high);
  return source().real_in(low, high);
}

} // namespace kasdor
