/*
 * Reads and parses floor scenes on one worker thread and hands them back by path. `start` records
 * an entry and queues a job, `run` takes the jobs one at a time and writes each outcome into its
 * entry, and `status` and `result` read it from there. One mutex guards the queue, the entries and
 * the stop flag; `_wake` tells the worker of a job or of shutdown, `_ended` tells `wait` that a
 * load is over.
 */
#include "client/managers/floor_scene_load_queue.hpp"

#include "platform/log.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/resource_paths.hpp"
#include "shared/data/tiled_properties.hpp"

namespace kasdor {

// The thread is the last member declared, so the mutex, queue and entries exist before `run`
// touches them.
ThreadedFloorSceneLoader::ThreadedFloorSceneLoader() : _thread([this] { run(); }) {}

ThreadedFloorSceneLoader::~ThreadedFloorSceneLoader() {
  {
    // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
    // through the notify.
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  // A load already being parsed is finished first; jobs still queued are dropped.
  _thread.join();
}

bool ThreadedFloorSceneLoader::start(const std::string& path) {
  if (path.empty())
    return false;
  {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(path);
    // A failed load may be tried again; a running or finished one is joined.
    if (it != _entries.end() && it->second.status != Status::FAILED)
      return true;
    // A fresh entry starts IN_PROGRESS and unreported, so a retry that fails again is logged
    // again.
    Entry& e = _entries[path] = Entry{};
    auto file = ResourcePaths::resolve(path);
    if (!file) {
      e.status = Status::FAILED;
      e.problems.push_back("FloorScene: '" + path + "' is not a resource path");
      // Still true: the load counts as started and the caller meets the failure through `status`.
      return true;
    }
    _queue.push_back(Job{path, file->string()});
  }
  _wake.notify_one();
  return true;
}

FloorSceneLoadQueue::Status ThreadedFloorSceneLoader::status(const std::string& path) {
  std::vector<std::string> problems;
  Status status = Status::NONE;
  bool failed = false;
  {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(path);
    if (it == _entries.end())
      return Status::NONE;
    status = it->second.status;
    if (status != Status::IN_PROGRESS && !it->second.reported) {
      it->second.reported = true;
      // Moved out under the lock and logged after it, once per load however often the status is
      // polled.
      problems = std::move(it->second.problems);
      failed = status == Status::FAILED;
    }
  }
  // The log is the main thread's: the loader thread only collects.
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (failed && i == 0)
      Log::error(problems[i]);
    else
      Log::warn(problems[i]);
  }
  return status;
}

std::shared_ptr<const TilemapGridMap> ThreadedFloorSceneLoader::result(const std::string& path) {
  std::lock_guard lock(_mutex);
  auto it = _entries.find(path);
  return it == _entries.end() ? nullptr : it->second.scene;
}

void ThreadedFloorSceneLoader::wait(const std::string& path) {
  std::unique_lock lock(_mutex);
  _ended.wait(lock, [&] {
    auto it = _entries.find(path);
    return it == _entries.end() || it->second.status != Status::IN_PROGRESS;
  });
}

void ThreadedFloorSceneLoader::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
      if (_stop)
        return;
      job = std::move(_queue.front());
      _queue.pop_front();
    }
    // Reading and parsing run without the lock, so a main thread polling each frame does not wait
    // for the disk.
    FloorSceneLoadResult loaded;
    std::string text;
    if (!tiled::read_text_file(job.file, FloorSceneLoader::MAX_SCENE_BYTES, text))
      loaded.error = "FloorScene: '" + job.path + "' could not be read";
    else
      loaded = FloorSceneLoader::parse(text, ResourcePaths::dir_of(job.path),
                                       "FloorScene: '" + job.path + "'");
    std::shared_ptr<const TilemapGridMap> scene;
    if (loaded.scene)
      scene = std::make_shared<const TilemapGridMap>(std::move(*loaded.scene));
    std::lock_guard lock(_mutex);
    Entry& e = _entries[job.path];
    e.status = scene ? Status::LOADED : Status::FAILED;
    e.scene = std::move(scene);
    // The error goes ahead of the warnings because `status` logs the first problem of a failed
    // load as the error.
    if (!loaded.error.empty())
      e.problems.push_back(std::move(loaded.error));
    for (std::string& w : loaded.warnings)
      e.problems.push_back(std::move(w));
    _ended.notify_all();
  }
}

} // namespace kasdor
