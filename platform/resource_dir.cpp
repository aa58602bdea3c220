/*
 * Gathers the places a data folder may be and picks the first usable one. of_process reads the
 * environment and process state, while find works on the Sources it is given and on the disk, so a
 * search can be run on made-up sources. A source that cannot be read is left empty, and find
 * passes over it.
 */
#include "platform/resource_dir.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#ifndef KASDOR_INSTALL_DATA_DIR
#define KASDOR_INSTALL_DATA_DIR ""
#endif
#ifndef KASDOR_INSTALL_DATA_SUBDIR
#define KASDOR_INSTALL_DATA_SUBDIR ""
#endif

namespace kasdor {

namespace {

bool holds_marker(const std::filesystem::path& dir) {
  std::error_code ec;
  // An empty path joined with the marker would be looked up in the process's current folder, hence
  // the first test. With ec, a folder that cannot be read counts as not holding it.
  return !dir.empty() && std::filesystem::is_directory(dir / ResourceDir::MARKER, ec);
}

std::filesystem::path absolute_in(const std::filesystem::path& dir,
                                  const std::filesystem::path& working_dir) {
  if (dir.is_absolute() || working_dir.empty())
    return dir.lexically_normal();
  return (working_dir / dir).lexically_normal();
}

} // namespace

ResourceDir::Sources ResourceDir::of_process(const std::filesystem::path& option) {
  Sources s;
  s.option = option;
  if (const char* env = std::getenv(std::string(ENV_NAME).c_str()); env != nullptr)
    s.environment = env;
  std::error_code ec;
  s.working_dir = std::filesystem::current_path(ec);
  if (ec)
    s.working_dir.clear();
  s.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    s.executable.clear();
  s.installed_subdir = KASDOR_INSTALL_DATA_SUBDIR;
  s.install_dir = KASDOR_INSTALL_DATA_DIR;
  return s;
}

std::optional<std::filesystem::path> ResourceDir::find(const Sources& s) {
  for (const std::filesystem::path* chosen : {&s.option, &s.environment}) {
    if (!chosen->empty())
      return absolute_in(*chosen, s.working_dir);
  }
  if (holds_marker(s.working_dir))
    return s.working_dir;
  if (!s.executable.empty()) {
    for (std::filesystem::path dir = s.executable.parent_path(); !dir.empty();
         dir = dir.parent_path()) {
      if (holds_marker(dir))
        return dir;
      // For /opt/k/bin/app and share/kasdor the order is /opt/k/bin, /opt/k/bin/share/kasdor,
      // /opt/k, /opt/k/share/kasdor. An absolute subfolder would replace dir in the join.
      if (!s.installed_subdir.empty() && s.installed_subdir.is_relative() &&
          holds_marker(dir / s.installed_subdir)) {
        return dir / s.installed_subdir;
      }
      // The root is its own parent, so without this the loop would never end.
      if (dir == dir.parent_path())
        break;
    }
  }
  if (holds_marker(s.install_dir))
    return s.install_dir;
  return std::nullopt;
}

} // namespace kasdor
