#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "server/services/database_service.hpp"
#include "shared/systems/auth_system.hpp"

namespace kasdor {

// A fresh, empty store in a temporary data folder for the life of a test, with the cheapest
// password hashing. Server tests only (the store lives in the server library).
class TempStore {
public:
  TempStore() {
    std::string pattern = (base_folder() / "kasdor-store-XXXXXX").string();
    // A test that cannot get a private folder must not fall back to a shared one.
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    _dir = pattern;
    DatabaseService::open(_dir);
  }
  ~TempStore() {
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  const std::filesystem::path& dir() const { return _dir; }
  std::filesystem::path table_dir(std::string_view table) const {
    return DatabaseService::root() / std::string(table);
  }
  std::filesystem::path record_file(std::string_view table, std::string_view key) const {
    return table_dir(table) / (std::string(key) + ".bin");
  }

private:
  // Memory-backed when available: every save flushes, and on a busy disk that is slow.
  static std::filesystem::path base_folder() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
      return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path _dir;
  ScopedPasswordCost _cheap_hashing;
};

} // namespace kasdor
