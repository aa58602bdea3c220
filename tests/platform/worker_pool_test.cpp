/*
 * Tests a pool that runs work on its threads and hands each result to an answer callback from
 * poll(). Jobs are submitted as a pair, the work and its answer, and the tests hold work back with
 * promises so that the interesting order is forced rather than left to timing. They cover answer
 * order, cancelling, exceptions, shutdown, waiting, and the mode without threads, where poll()
 * does the work itself.
 */
#include "platform/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/real_time.hpp"

namespace kasdor {
namespace {

// Polls until `n` answers have been handed over in all, or the wall-clock budget is spent
// (each poll waits on nothing: the jobs here finish on their own or are released by the test).
std::size_t poll_until(WorkerPool& pool, std::size_t n) {
  // One poll may hand over only some of the answers, so the counts are added up. When the budget
  // runs out the sum is below n, and the caller's comparison fails instead of the test hanging.
  std::size_t answered = 0;
  testing::until(
      [&] {
        answered += pool.poll();
        std::this_thread::yield();
      },
      [&] { return answered >= n; });
  return answered;
}

TEST(WorkerPool, AnswersComeInSubmissionOrderEvenWhenALaterJobFinishesFirst) {
  // Two threads are required: the first job blocks one of them until released, and with a single
  // thread the second would never run and the wait below would not end.
  WorkerPool pool(2);
  std::promise<void> release_first;
  std::shared_future<void> first_released = release_first.get_future().share();
  std::promise<void> second_finished;
  std::vector<int> answers;

  pool.submit(
      [first_released] {
        first_released.wait();
        return 1;
      },
      [&](int v) { answers.push_back(v); });
  pool.submit(
      [&second_finished] {
        second_finished.set_value();
        return 2;
      },
      [&](int v) { answers.push_back(v); });

  // The first job is still held here, so the poll that follows must return 0 however far the
  // second has got.
  second_finished.get_future().wait();
  // The second is done but must wait for the first.
  EXPECT_EQ(pool.poll(), 0u);
  EXPECT_TRUE(answers.empty());
  release_first.set_value();
  EXPECT_EQ(poll_until(pool, 2), 2u);
  EXPECT_EQ(answers, (std::vector<int>{1, 2}));
  EXPECT_EQ(pool.pending(), 0u);
}

TEST(WorkerPool, AnswersRunOnThePollingThreadAndWorkOnAnother) {
  WorkerPool pool(2);
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id worked_on;
  std::thread::id answered_on;
  pool.submit([] { return std::this_thread::get_id(); },
              [&](std::thread::id worker) {
                worked_on = worker;
                answered_on = std::this_thread::get_id();
              });
  ASSERT_EQ(poll_until(pool, 1), 1u);
  EXPECT_NE(worked_on, main);
  EXPECT_EQ(answered_on, main);
}

TEST(WorkerPool, WithoutThreadsTheWorkRunsInsidePoll) {
  WorkerPool pool(0);
  std::vector<std::string> log;
  pool.submit(
      [&] {
        log.push_back("work a");
        return std::string("a");
      },
      [&](std::string v) { log.push_back("done " + v); });
  pool.submit(
      [&] {
        log.push_back("work b");
        return std::string("b");
      },
      [&](std::string v) { log.push_back("done " + v); });
  EXPECT_TRUE(log.empty()); // nothing runs at submit time
  EXPECT_EQ(pool.pending(), 2u);
  EXPECT_EQ(pool.poll(), 2u);
  // One poll runs the work of both jobs first and only then gives the answers, so the log is not
  // interleaved job by job.
  EXPECT_EQ(log, (std::vector<std::string>{"work a", "work b", "done a", "done b"}));
}

TEST(WorkerPool, ACancelledJobIsNeverAnsweredAndDoesNotHoldBackLaterOnes) {
  // A single thread keeps the second job queued for as long as the first is held, so it can be
  // cancelled before it starts.
  WorkerPool pool(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> queued_ran{0};
  std::vector<int> answers;

  const WorkerPool::JobId running = pool.submit(
      [released] {
        released.wait();
        return 1;
      },
      [&](int v) { answers.push_back(v); });
  const WorkerPool::JobId queued = pool.submit(
      [&queued_ran] {
        ++queued_ran;
        return 2;
      },
      [&](int v) { answers.push_back(v); });
  pool.submit([] { return 3; }, [&](int v) { answers.push_back(v); });

  pool.cancel(queued);  // not started: it never runs
  pool.cancel(running); // under way: it finishes, its answer is dropped
  // Cancelled jobs leave the count at once, even though the first has not been released; only the
  // third is left.
  EXPECT_EQ(pool.pending(), 1u);
  release.set_value();
  EXPECT_EQ(poll_until(pool, 1), 1u);
  EXPECT_EQ(answers, (std::vector<int>{3}));
  EXPECT_EQ(queued_ran.load(), 0);
}

TEST(WorkerPool, AJobThatThrowsIsDroppedAndTheOthersGoOn) {
  WorkerPool pool(1);
  std::vector<int> answers;
  pool.submit([]() -> int { throw std::runtime_error("no answer"); },
              [&](int v) { answers.push_back(v); });
  pool.submit([] { return 7; }, [&](int v) { answers.push_back(v); });
  // The job that threw is not counted as answered, so the total is 1 for two submitted jobs.
  EXPECT_EQ(poll_until(pool, 1), 1u);
  EXPECT_EQ(answers, (std::vector<int>{7}));
}

TEST(WorkerPool, ShutdownWithJobsPendingWaitsForRunningWorkAndAnswersNothing) {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  int answered = 0;
  {
    // The inner scope destroys the pool before the counters are checked. The counters are declared
    // outside it because jobs still running during shutdown write to them.
    WorkerPool pool(2);
    for (int i = 0; i < 200; ++i) {
      // Each job owns heap memory on both sides, so a job dropped without its closures being
      // destroyed shows up as a leak under the sanitizers.
      auto owned = std::make_shared<std::vector<int>>(1000, i);
      pool.submit(
          [owned, &started, &finished] {
            ++started;
            long sum = 0;
            for (int v : *owned)
              sum += v;
            ++finished;
            return sum;
          },
          [owned, &answered](long) { ++answered; });
    }
  }
  // How many jobs started varies from run to run, so the two counts are compared with each other
  // and not with 200.
  EXPECT_EQ(started.load(), finished.load()); // nothing was cut off half-way
  EXPECT_EQ(answered, 0);
}

TEST(WorkerPool, WaitingForTheWorkEndsWhenItIsDoneAndLeavesTheAnswerToPoll) {
  WorkerPool pool(2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int answers = 0;
  pool.submit(
      [released] {
        released.wait();
        return 1;
      },
      [&](int) { ++answers; });
  // The job cannot end before its release, so this wait must time out. Once released, waiting
  // reports that the work is done but does not run the answer, so the counter stays 0 until
  // poll().
  EXPECT_FALSE(pool.wait_until_worked(std::chrono::milliseconds(20))) << "still held";
  release.set_value();
  EXPECT_TRUE(pool.wait_until_worked(testing::REAL_TIME_BUDGET));
  EXPECT_EQ(answers, 0) << "answered only by poll()";
  EXPECT_EQ(pool.poll(), 1u);
  EXPECT_TRUE(pool.wait_until_worked(std::chrono::milliseconds(0))) << "nothing left";

  WorkerPool inline_pool(0);
  inline_pool.submit([] { return 2; }, [&](int) { ++answers; });
  // No thread can make progress here, so the wait reports false until poll() has done the work,
  // and true after it.
  EXPECT_FALSE(inline_pool.wait_until_worked(std::chrono::milliseconds(0)))
      << "without threads the work waits for poll()";
  EXPECT_EQ(inline_pool.poll(), 1u);
  EXPECT_TRUE(inline_pool.wait_until_worked(std::chrono::milliseconds(0)));
}

TEST(WorkerPool, HasAtLeastTwoThreadsByDefault) {
  EXPECT_GE(WorkerPool::default_thread_count(), 2u);
  WorkerPool pool;
  EXPECT_EQ(pool.thread_count(), WorkerPool::default_thread_count());
}

} // namespace
} // namespace kasdor
