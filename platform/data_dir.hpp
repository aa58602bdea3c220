#pragma once

#include <filesystem>

namespace kasdor {

// Where a program keeps its files when no --data-dir is given.
class DataDir {
public:
  // $XDG_DATA_HOME/kasdor when that is an absolute path, else ~/.local/share/kasdor; the
  // folder "kasdor-data" in the working directory when neither is known.
  static std::filesystem::path default_path();
};

} // namespace kasdor
