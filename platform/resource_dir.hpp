#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kasdor {

// The folder holding a program's own read-only files, maps/ and assets/ side by side. The
// first of these gives it:
//   1. the --resource-dir option, then 2. $KASDOR_RESOURCE_DIR, each taken as given;
//   3. the working folder;
//   4. the program's folder and each folder above it, each also with the install layout's
//      data folder below it (<prefix>/share/kasdor beside <prefix>/bin), so an installed
//      tree still works after it is moved;
//   5. the install data folder compiled in.
// From 3 on a folder counts only when it holds maps/.
class ResourceDir {
public:
  static constexpr std::string_view ENV_NAME = "KASDOR_RESOURCE_DIR";
  static constexpr std::string_view MARKER = "maps";

  struct Sources {
    std::filesystem::path option;
    std::filesystem::path environment;
    std::filesystem::path working_dir;
    std::filesystem::path executable;
    // Relative to an install prefix ("share/kasdor"); empty when the build has none.
    std::filesystem::path installed_subdir;
    std::filesystem::path install_dir;
  };

  // This process's sources, with `option` from its command line (empty when not given).
  static Sources of_process(const std::filesystem::path& option = {});
  // Nothing when no source gives a folder. Relative choices are made absolute against the
  // working folder.
  static std::optional<std::filesystem::path> find(const Sources& sources);
  static std::optional<std::filesystem::path>
  find_for_process(const std::filesystem::path& option = {}) {
    return find(of_process(option));
  }
};

} // namespace kasdor
