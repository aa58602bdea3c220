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

std::int64_t ScriptedRngSource::int_in(std::int64_t low, std::int64_t high) {
  if (!_ints.empty()) {
    std::int64_t v = _ints.front();
    _ints.pop_front();
    return std::clamp(v, low, high);
  }
  switch (_when_empty) {
  case WhenEmpty::LOW:
    return low;
  case WhenEmpty::HIGH:
    return high;
  case WhenEmpty::SEEDED:
    break;
  }
  return _fallback.int_in(low, high);
}

double ScriptedRngSource::real_in(double low, double high) {
  if (!_reals.empty()) {
    double v = _reals.front();
    _reals.pop_front();
    return std::clamp(v, low, high);
  }
  switch (_when_empty) {
  case WhenEmpty::LOW:
    return low;
  case WhenEmpty::HIGH:
    return high;
  case WhenEmpty::SEEDED:
    break;
  }
  return _fallback.real_in(low, high);
}

namespace {
std::unique_ptr<RngSource> make_os_seeded() {
  std::random_device rd;
  std::uint64_t seed = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  return std::make_unique<SeededRngSource>(seed);
}

std::unique_ptr<RngSource>& slot() {
  static std::unique_ptr<RngSource> s = make_os_seeded();
  return s;
}
} // namespace

RngSource& Rng::source() { return *slot(); }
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
