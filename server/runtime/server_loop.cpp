/*
 * Calls a frame function at a steady pace until a process-wide flag is set by a signal or
 * request_stop. The flag is read only between frames, after the sleep.
 */
#include "server/runtime/server_loop.hpp"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace kasdor {

namespace {

// A type that a signal handler may write. Nothing here resets it, so a later run returns at once.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_stop_signal(int) { g_stop = 1; }

} // namespace

void ServerLoop::install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void ServerLoop::request_stop() { g_stop = 1; }

bool ServerLoop::stop_requested() { return g_stop != 0; }

void ServerLoop::run(const Frame& frame, int frames_per_second) {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / std::max(frames_per_second, 1));
  auto last = clock::now();
  auto next = last + period;
  while (!stop_requested()) {
    const auto now = clock::now();
    frame(std::chrono::duration<double>(now - last).count());
    last = now;
    std::this_thread::sleep_until(next);
    // Stepping from the previous deadline, not from now, keeps small sleep overruns from adding
    // up.
    next += period;
    // After a long frame, start counting again instead of running a burst of frames.
    if (next < clock::now())
      next = clock::now() + period;
  }
}

} // namespace kasdor
