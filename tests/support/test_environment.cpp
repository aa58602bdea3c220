// Linked into every test program, so that it runs the same under ctest, by hand and from any
// folder: no display and no sound device needed (unless the caller chose other drivers), and the
// resources are always the checkout's, wherever the build folder is; what a test saves to the
// default data folder stays in a folder of the run. Child processes inherit it.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

const bool environment_ready = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("KASDOR_RESOURCE_DIR", KASDOR_SOURCE_DIR, 1);
  // Whatever a test saves without naming a folder lands in a folder of this run, never in the
  // user's own data.
  static std::string data_home =
      (std::filesystem::temp_directory_path() / "kasdor-test-data-XXXXXX").string();
  if (::mkdtemp(data_home.data()) != nullptr) {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    ::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(data_home, ec);
    });
  }
  return true;
}();

} // namespace
