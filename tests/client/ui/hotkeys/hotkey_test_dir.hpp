/*
 * Makes a uniquely named directory when constructed and deletes it with its contents when
 * destroyed; copying is off because two copies would both delete it.
 */
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kasdor {

// A private folder for one test's settings files, removed afterwards.
class HotkeyTestDir {
public:
  HotkeyTestDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kasdor-hotkeys-XXXXXX").string();
    // mkdtemp writes the final name into pattern itself.
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    _dir = pattern;
  }
  ~HotkeyTestDir() {
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  HotkeyTestDir(const HotkeyTestDir&) = delete;
  HotkeyTestDir& operator=(const HotkeyTestDir&) = delete;
  const std::filesystem::path& dir() const { return _dir; }

private:
  std::filesystem::path _dir;
};

} // namespace kasdor
