#include "platform/worker_pool.hpp"

#include <algorithm>
#include <exception>

namespace kasdor {

std::size_t WorkerPool::default_thread_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 8);
}

WorkerPool::WorkerPool(std::size_t threads) {
  _threads.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i)
    _threads.emplace_back([this] { run_worker(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
    _queue.clear();
  }
  _wake.notify_all();
  for (std::thread& t : _threads)
    t.join();
}

WorkerPool::JobId WorkerPool::submit_erased(std::function<void()> work,
                                            std::function<void()> done) {
  JobId id = 0;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    id = _next_id++;
    _jobs.push_back(Job{id, std::move(work), std::move(done), false, false});
    _queue.push_back(id);
  }
  _wake.notify_one();
  return id;
}

WorkerPool::Job* WorkerPool::find_locked(JobId id) {
  auto it = std::find_if(_jobs.begin(), _jobs.end(), [id](const Job& j) { return j.id == id; });
  return it == _jobs.end() ? nullptr : &*it;
}

void WorkerPool::cancel(JobId id) {
  std::lock_guard<std::mutex> lock(_mutex);
  _queue.erase(std::remove(_queue.begin(), _queue.end(), id), _queue.end());
  if (Job* job = find_locked(id))
    job->cancelled = true;
}

bool WorkerPool::take_next_locked(JobId& id, std::function<void()>& work) {
  while (!_queue.empty()) {
    id = _queue.front();
    _queue.pop_front();
    if (Job* job = find_locked(id)) {
      work = std::move(job->work);
      return true;
    }
  }
  return false;
}

void WorkerPool::run(JobId id, std::function<void()> work) {
  bool ok = true;
  try {
    work();
  } catch (...) {
    ok = false; // an answer that was never made is never handed over
  }
  work = nullptr; // whatever the work owned is released here, not on the polling thread
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (Job* job = find_locked(id)) {
      job->finished = true;
      job->cancelled = job->cancelled || !ok;
    }
  }
  _worked.notify_all();
}

void WorkerPool::run_worker() {
  for (;;) {
    std::function<void()> work;
    JobId id = 0;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
      if (_stopping)
        return;
      if (!take_next_locked(id, work))
        continue;
    }
    run(id, std::move(work));
  }
}

std::size_t WorkerPool::poll() {
  if (_threads.empty()) {
    // No workers: this thread does the waiting work itself, oldest first.
    for (;;) {
      std::function<void()> work;
      JobId id = 0;
      {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!take_next_locked(id, work))
          break;
      }
      run(id, std::move(work));
    }
  }
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // A cancelled job leaves at once (a worker still running it finds it gone); a finished one
    // is answered; the first job still under way holds back every later answer.
    while (!_jobs.empty() && (_jobs.front().cancelled || _jobs.front().finished)) {
      if (!_jobs.front().cancelled)
        ready.push_back(std::move(_jobs.front().done));
      _jobs.pop_front();
    }
  }
  for (std::function<void()>& done : ready)
    done();
  return ready.size();
}

bool WorkerPool::wait_until_worked(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(_mutex);
  if (_threads.empty())
    return _jobs.empty();
  // A cancelled job that a worker still runs has nothing left to hand over.
  return _worked.wait_for(lock, timeout, [this] {
    return std::all_of(_jobs.begin(), _jobs.end(),
                       [](const Job& j) { return j.finished || j.cancelled; });
  });
}

std::size_t WorkerPool::pending() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return static_cast<std::size_t>(
      std::count_if(_jobs.begin(), _jobs.end(), [](const Job& j) { return !j.cancelled; }));
}

} // namespace kasdor
