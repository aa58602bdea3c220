#include "platform/data_dir.hpp"

#include <cstdlib>
#include <utility>

namespace kasdor {

namespace {
std::filesystem::path& chosen() {
  static std::filesystem::path dir;
  return dir;
}
} // namespace

std::filesystem::path DataDir::current() { return chosen().empty() ? default_path() : chosen(); }

void DataDir::set_current(std::filesystem::path dir) { chosen() = std::move(dir); }

std::filesystem::path DataDir::default_path() {
  // The XDG rules say a relative value is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "kasdor";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "kasdor";
  }
  return std::filesystem::path("kasdor-data");
}

} // namespace kasdor
