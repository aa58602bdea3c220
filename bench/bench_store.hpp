#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "server/services/database_service.hpp"

namespace kasdor {

// A private store for one benchmark, opened at once and removed afterwards. On tmpfs (when the
// machine has one) the figures show the work without the disk's flushes.
class BenchStore {
public:
  enum class Place { TEMP_FOLDER, TMPFS };

  explicit BenchStore(Place place = Place::TEMP_FOLDER) {
    namespace fs = std::filesystem;
    const fs::path base = place == Place::TMPFS && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / "kasdor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    _dir = pattern;
    DatabaseService::open(_dir);
  }
  ~BenchStore() {
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

private:
  std::filesystem::path _dir;
};

} // namespace kasdor
