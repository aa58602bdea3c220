#pragma once

// A store that writes nothing new for a while: a committed group stands in front of every
// later write because its table's folder is a plain file. Works for any user, root included
// (file permissions would not stop root). Server tests only.

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log.hpp"
#include "server/services/database_service.hpp"

namespace kasdor {

class BlockedStore {
public:
  static constexpr const char* TABLE = "blocked_for_test";

  BlockedStore() : _in_the_way(DatabaseService::root() / TABLE) {
    std::filesystem::create_directories(_in_the_way.parent_path());
    std::ofstream(_in_the_way) << "in the way";
    ScopedLogCapture quiet;
    DatabaseService::save_group({{TABLE, "record", Dictionary{{"v", 1}}}});
  }
  ~BlockedStore() { unblock(); }
  BlockedStore(const BlockedStore&) = delete;
  BlockedStore& operator=(const BlockedStore&) = delete;

  // The group in front goes in place with the next write.
  void unblock() {
    std::error_code ec;
    std::filesystem::remove(_in_the_way, ec);
  }

private:
  std::filesystem::path _in_the_way;
};

} // namespace kasdor
