// Linked into every test program, so that it runs the same under ctest, by hand and from any
// folder: no display and no sound device needed (unless the caller chose other drivers), and the
// resources are always the checkout's, wherever the build folder is. Child processes inherit it.

#include <stdlib.h>

namespace {

const bool environment_ready = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("KASDOR_RESOURCE_DIR", KASDOR_SOURCE_DIR, 1);
  return true;
}();

} // namespace
