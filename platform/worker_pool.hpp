#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kasdor {

// A few threads for work that must not hold up the main loop (password hashing). A job is a
// pair: `work` runs on a worker and may touch only what it owns; `done` runs later, on the
// thread that calls poll(), with work's answer. Answers are handed over in the order the jobs
// were submitted, so one caller's jobs are answered in its own order.
//
// With zero threads the pool runs each job inside poll() on the calling thread: the same flow,
// without workers (for comparisons and for single-threaded harnesses).
class WorkerPool {
public:
  using JobId = std::uint64_t;

  // As many threads as the machine has cores, but never fewer than 2 nor more than 8.
  static std::size_t default_thread_count();

  explicit WorkerPool(std::size_t threads = default_thread_count());
  // Jobs not started are dropped, running ones are waited for, and no `done` runs.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  template <class Work, class Done> JobId submit(Work work, Done done) {
    using Answer = decltype(work());
    auto slot = std::make_shared<std::optional<Answer>>();
    return submit_erased([slot, w = std::move(work)]() mutable { slot->emplace(w()); },
                         [slot, d = std::move(done)]() mutable { d(std::move(**slot)); });
  }

  // A job not started never runs; a running one finishes, but its `done` is dropped.
  void cancel(JobId id);

  // Runs the `done` of every finished job whose earlier jobs have all been answered; answers
  // how many ran.
  std::size_t poll();

  // Jobs submitted and neither answered nor cancelled.
  std::size_t pending() const;
  // Waits until no job is waiting for a worker or running (their answers may still wait for
  // poll()), or until the time is up; true when none was left. For harnesses that step a
  // program frame by frame and must not let the length of a job decide how many frames pass.
  // Without threads nothing runs until poll(), so it answers at once.
  bool wait_until_worked(std::chrono::milliseconds timeout) const;
  std::size_t thread_count() const { return _threads.size(); }

private:
  struct Job {
    JobId id = 0;
    std::function<void()> work; // moved out by the worker that runs it
    std::function<void()> done; // touched only on the polling thread
    bool finished = false;
    bool cancelled = false;
  };

  JobId submit_erased(std::function<void()> work, std::function<void()> done);
  void run_worker();
  // Takes the oldest waiting job's work; false when none waits.
  bool take_next_locked(JobId& id, std::function<void()>& work);
  void run(JobId id, std::function<void()> work);
  Job* find_locked(JobId id);

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  // Signalled whenever a job's work has ended.
  mutable std::condition_variable _worked;
  // Every job in submission order until it is answered or dropped.
  std::deque<Job> _jobs;
  // Ids of jobs waiting for a worker, oldest first.
  std::deque<JobId> _queue;
  JobId _next_id = 1;
  bool _stopping = false;
  std::vector<std::thread> _threads;
};

} // namespace kasdor
