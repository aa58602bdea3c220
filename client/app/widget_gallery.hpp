#pragma once

#include <memory>

#include "engine/screen.hpp"

namespace kasdor {

// A screen that shows one of every widget of the kit and the shared HUD widgets, for looking at
// the interface without a game (the client's --gallery mode and the screenshot test).
class WidgetGallery {
public:
  // Builds the gallery as the screen's current scene.
  static void build(Screen& screen);
};

} // namespace kasdor
