#pragma once

#include <filesystem>

namespace kasdor {

// Where a program keeps its files when no --data-dir is given.
class DataDir {
public:
  // $XDG_DATA_HOME/kasdor when that is an absolute path, else ~/.local/share/kasdor; the
  // folder "kasdor-data" in the working directory when neither is known.
  static std::filesystem::path default_path();

  // The folder this process keeps its files in: the one given by set_current (the client's
  // --data-dir), else the default.
  static std::filesystem::path current();
  static void set_current(std::filesystem::path dir);
};

} // namespace kasdor
