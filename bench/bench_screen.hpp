#pragma once

#include <cstdlib>

namespace kasdor {

// Client benchmarks draw with SDL's software renderer off screen, without a display or sound.
inline const bool bench_offscreen_drivers = [] {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

} // namespace kasdor
