#pragma once

// How long a test waits for work that runs in real time (a password hash on a worker, a program
// starting or stopping, a round trip over a socket) before it gives up. Generous, because a
// loaded machine can be many times slower than an idle one; every wait returns as soon as its
// condition holds, so a passing test never waits this long.

#include <chrono>
#include <functional>

namespace kasdor::testing {

inline constexpr std::chrono::milliseconds REAL_TIME_BUDGET{30'000};
inline constexpr int REAL_TIME_BUDGET_MS = static_cast<int>(REAL_TIME_BUDGET.count());

// Runs `step` until `done` holds or the wall-clock budget is spent; the result says whether
// `done` held. `step` is expected to wait on something (a socket, a frame) itself.
inline bool until(const std::function<void()>& step, const std::function<bool()>& done,
                  std::chrono::milliseconds budget = REAL_TIME_BUDGET) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return done();
    step();
  }
  return true;
}

} // namespace kasdor::testing
