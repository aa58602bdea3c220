#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kasdor {

// Sums how long named sections of the server's work take; reports one table per window.
class PerformanceProfiler {
public:
  static constexpr bool ENABLED = true;
  static constexpr double REPORT_INTERVAL_SEC = 30.0;

  struct _Sample {
    std::int64_t total_usec = 0;
    std::int64_t count = 0;
    std::int64_t max_usec = 0;
  };

  static PerformanceProfiler& instance();
  PerformanceProfiler() = default;

  // Monotonic microseconds now, or 0 when the profiler is off.
  std::int64_t begin(std::string_view section) const;
  void end(std::string_view section, std::int64_t start_usec);
  // Adds one measurement of a known duration (the work of end()).
  void record(std::string_view section, std::int64_t elapsed_usec);
  std::string report() const;
  void reset();
  void print_and_reset_report();

  bool enabled() const { return _enabled; }
  void set_enabled(bool on) { _enabled = on; }

private:
  bool _enabled = ENABLED;
  // Insertion order, so equal totals list in first-measured order.
  std::vector<std::pair<std::string, _Sample>> _samples;
};

// Measures one section for the life of a scope.
class ProfileScope {
public:
  explicit ProfileScope(std::string_view section)
      : _section(section), _start(PerformanceProfiler::instance().begin(section)) {}
  ~ProfileScope() { PerformanceProfiler::instance().end(_section, _start); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

private:
  std::string_view _section;
  std::int64_t _start;
};

} // namespace kasdor
