#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace kasdor::testing {

// Forks a child that runs `work(progress_fd, seed)` forever, writing one byte to progress_fd per
// step it finishes; lets it finish up to `max_steps` steps, then kills it with SIGKILL at a random
// moment of up to `max_wait_us` after that. The crash tests reopen the store afterwards and check
// what a real crash would leave. `work` must never return.
inline ::testing::AssertionResult
kill_child_at_random_moment(std::mt19937& rng, std::uint32_t max_steps, std::uint32_t max_wait_us,
                            const std::function<void(int progress_fd, std::uint32_t seed)>& work) {
  int fds[2];
  if (::pipe(fds) != 0)
    return ::testing::AssertionFailure() << "no pipe";
  const std::uint32_t child_seed = rng();
  const pid_t child = ::fork();
  if (child < 0)
    return ::testing::AssertionFailure() << "no fork";
  if (child == 0) {
    ::close(fds[0]);
    work(fds[1], child_seed);
    ::_exit(1);
  }
  ::close(fds[1]);
  for (std::uint32_t n = rng() % max_steps; n > 0; --n) {
    char byte;
    if (::read(fds[0], &byte, 1) != 1)
      break;
  }
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % max_wait_us);
  while (std::chrono::steady_clock::now() < until) {
  }
  ::kill(child, SIGKILL);
  int status = 0;
  const bool reaped = ::waitpid(child, &status, 0) == child;
  ::close(fds[0]);
  if (!reaped)
    return ::testing::AssertionFailure() << "the child could not be reaped";
  if (!WIFSIGNALED(status))
    return ::testing::AssertionFailure() << "the child stopped by itself";
  return ::testing::AssertionSuccess();
}

} // namespace kasdor::testing
