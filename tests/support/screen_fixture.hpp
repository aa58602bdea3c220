#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/screen.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// A headless 320 by 180 screen drawn at one pixel per canvas unit, with a HUD layer.
class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    Screen::Options o;
    o.pixel_width = 320;
    o.pixel_height = 180;
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    ASSERT_NE(screen, nullptr);
    hud = &screen->root().add<Layer>(1, "Hud");
  }
  void TearDown() override { screen.reset(); }

  template <typename T, typename... A> T& make(Node& parent, A&&... args) {
    return parent.add<T>(std::forward<A>(args)...);
  }

  std::unique_ptr<Screen> screen;
  Layer* hud = nullptr;
};

} // namespace kasdor
