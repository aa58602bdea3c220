#pragma once

#include <cstdint>

namespace kasdor {

// Every reading of time goes through here, so that tests can set and advance it.
class Clock {
public:
  // Monotonic milliseconds / microseconds since the process started.
  static std::int64_t now_ms();
  static std::int64_t now_usec();
  // Unix seconds of the system clock.
  static double unix_seconds();
  static std::int64_t unix_seconds_int() { return static_cast<std::int64_t>(unix_seconds()); }

  // Test control: once faked, time moves only when a test moves it.
  static void use_fake(std::int64_t monotonic_ms = 0, double unix_s = 1'700'000'000.0);
  static void use_real();
  static bool is_fake();
  static void set_ms(std::int64_t ms);
  static void advance_ms(std::int64_t ms);
  static void set_unix(double seconds);
  static void advance_unix(double seconds);
  // Moves both clocks together, as real time would.
  static void advance_both_ms(std::int64_t ms);
};

// Fakes the clock for one scope.
class ScopedFakeClock {
public:
  explicit ScopedFakeClock(std::int64_t monotonic_ms = 0, double unix_s = 1'700'000'000.0) {
    Clock::use_fake(monotonic_ms, unix_s);
  }
  ~ScopedFakeClock() { Clock::use_real(); }
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;
};

} // namespace kasdor
