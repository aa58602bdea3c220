#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

// Background loads of floor scenes by resource path. A load only reads and parses the file;
// nodes are made on the main thread from the parsed scene. Asking again for a path whose load
// runs or has finished joins that load, so a warm-up and a floor change share one.
class FloorSceneLoadQueue {
public:
  enum class Status { NONE, IN_PROGRESS, FAILED, LOADED };
  virtual ~FloorSceneLoadQueue() = default;
  // False when the load cannot start (an empty path).
  virtual bool start(const std::string& path) = 0;
  virtual Status status(const std::string& path) = 0;
  // The parsed scene of a finished load (null unless LOADED).
  virtual std::shared_ptr<const TilemapGridMap> result(const std::string& path) = 0;
};

// One loader thread working through the requested paths in order.
class ThreadedFloorSceneLoader : public FloorSceneLoadQueue {
public:
  ThreadedFloorSceneLoader();
  ~ThreadedFloorSceneLoader() override;
  ThreadedFloorSceneLoader(const ThreadedFloorSceneLoader&) = delete;
  ThreadedFloorSceneLoader& operator=(const ThreadedFloorSceneLoader&) = delete;

  bool start(const std::string& path) override;
  Status status(const std::string& path) override;
  std::shared_ptr<const TilemapGridMap> result(const std::string& path) override;
  // Blocks until the load of `path` has ended (or none was asked for): for tools and tests.
  void wait(const std::string& path);

private:
  struct Entry {
    Status status = Status::IN_PROGRESS;
    std::shared_ptr<const TilemapGridMap> scene;
    // What the parse reported; logged on the main thread when the load is first seen ended.
    std::vector<std::string> problems;
    bool reported = false;
  };
  struct Job {
    std::string path;
    std::string file;
  };
  void run();

  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _ended;
  std::deque<Job> _queue;
  std::map<std::string, Entry> _entries;
  bool _stop = false;
  std::thread _thread;
};

} // namespace kasdor
