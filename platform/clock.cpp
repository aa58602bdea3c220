/*
 * Serves time from one of two sources picked by a flag: the steady and system clocks, or two
 * stored fake values. The setters write the fake values whichever source is active, so their
 * effect shows only while faking is on, and switching faking on overwrites both values.
 */
#include "platform/clock.hpp"

#include <chrono>

namespace kasdor {

namespace {
const auto PROCESS_START = std::chrono::steady_clock::now();
bool g_fake = false;
std::int64_t g_fake_usec = 0;
double g_fake_unix = 0.0;
} // namespace

std::int64_t Clock::now_usec() {
  if (g_fake)
    return g_fake_usec;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               PROCESS_START)
      .count();
}

// Integer division drops the remainder: 1999 microseconds read as 1 ms.
std::int64_t Clock::now_ms() { return now_usec() / 1000; }

double Clock::unix_seconds() {
  if (g_fake)
    return g_fake_unix;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Clock::use_fake(std::int64_t monotonic_ms, double unix_s) {
  g_fake = true;
  g_fake_usec = monotonic_ms * 1000;
  g_fake_unix = unix_s;
}

void Clock::use_real() { g_fake = false; }
bool Clock::is_fake() { return g_fake; }
void Clock::set_ms(std::int64_t ms) { g_fake_usec = ms * 1000; }
void Clock::advance_ms(std::int64_t ms) { g_fake_usec += ms * 1000; }
void Clock::set_unix(double seconds) { g_fake_unix = seconds; }
void Clock::advance_unix(double seconds) { g_fake_unix += seconds; }
void Clock::advance_both_ms(std::int64_t ms) {
  advance_ms(ms);
  advance_unix(static_cast<double>(ms) / 1000.0);
}

} // namespace kasdor
