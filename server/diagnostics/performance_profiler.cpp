/*
 * Keeps a running total, call count and maximum per section name and turns them into a text table,
 * largest total first. A measurement starts with begin(), whose return value the caller hands back
 * to end(); end() passes the difference to record(), which adds it to the section's sample.
 * print_and_reset_report() logs the table and then empties it, so the next report starts from
 * zero.
 */
#include "server/diagnostics/performance_profiler.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace kasdor {

PerformanceProfiler& PerformanceProfiler::instance() {
  static PerformanceProfiler profiler;
  return profiler;
}

std::int64_t PerformanceProfiler::begin(std::string_view) const {
  if (!_enabled)
    return 0;
  return Clock::now_usec();
}

void PerformanceProfiler::end(std::string_view section, std::int64_t start_usec) {
  if (!_enabled)
    return;
  record(section, Clock::now_usec() - start_usec);
}

void PerformanceProfiler::record(std::string_view section, std::int64_t elapsed_usec) {
  if (!_enabled)
    return;
  // Samples stay in first-measured order, so the lookup is a linear scan whose cost grows with the
  // number of distinct names, not of calls.
  auto it = std::find_if(_samples.begin(), _samples.end(),
                         [&](const auto& entry) { return entry.first == section; });
  if (it == _samples.end()) {
    _samples.emplace_back(std::string(section), _Sample{});
    it = _samples.end() - 1;
  }
  _Sample& s = it->second;
  s.total_usec += elapsed_usec;
  s.count += 1;
  s.max_usec = std::max(s.max_usec, elapsed_usec);
}

std::string PerformanceProfiler::report() const {
  if (_samples.empty())
    return "PerformanceProfiler: sem amostras nesta janela.";
  std::vector<const std::pair<std::string, _Sample>*> order;
  for (const auto& entry : _samples)
    order.push_back(&entry);
  // Sorts pointers, so _samples itself keeps its order.
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    return a->second.total_usec > b->second.total_usec;
  });
  char line[256];
  std::snprintf(line, sizeof line, "PerformanceProfiler (janela de %.0fs):", REPORT_INTERVAL_SEC);
  std::string out = line;
  for (const auto* entry : order) {
    const _Sample& s = entry->second;
    double avg = s.count > 0
                     ? static_cast<double>(s.total_usec) / static_cast<double>(s.count) / 1000.0
                     : 0.0;
    // Microseconds are printed as milliseconds: 3 calls totalling 4500 us give total=4.50ms and
    // avg=1.500ms.
    std::snprintf(line, sizeof line, "  %-14s total=%8.2fms avg=%6.3fms max=%6.3fms calls=%lld",
                  entry->first.c_str(), static_cast<double>(s.total_usec) / 1000.0, avg,
                  static_cast<double>(s.max_usec) / 1000.0, static_cast<long long>(s.count));
    out += "\n";
    out += line;
  }
  return out;
}

void PerformanceProfiler::reset() { _samples.clear(); }

void PerformanceProfiler::print_and_reset_report() {
  if (!_enabled)
    return;
  Log::info(report());
  reset();
}

} // namespace kasdor
