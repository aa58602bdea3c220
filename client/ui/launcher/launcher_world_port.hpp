#pragma once

#include <string>

#include "engine/signal.hpp"
#include "platform/variant.hpp"

namespace kasdor {

// What the launcher needs of the floor scenes and the world view: the map manager preloads and
// switches floors and says when one has loaded; the world view counts its puppets for the
// status bar. The launcher runs without one (nothing preloads, the entry stops at the switch).
class LauncherWorldPort {
public:
  virtual ~LauncherWorldPort() = default;
  virtual void preload_all_maps() = 0;
  virtual void transition_to(const std::string& map_id, Vector2 position) = 0;
  virtual int puppet_count() const { return 0; }

  Signal<const std::string&> map_loaded;
  // A floor switch that was given up (unknown floor, a scene that failed to load).
  Signal<const std::string&> map_aborted;
};

} // namespace kasdor
