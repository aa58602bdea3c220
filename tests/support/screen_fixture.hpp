#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/screen.hpp"
#include "engine/visual.hpp"

namespace kasdor {

// A headless screen showing the world at the game's 1280 by 720, one pixel per canvas unit.
inline std::unique_ptr<Screen> make_world_screen() {
  Screen::Options o;
  o.canvas_width = 1280;
  o.canvas_height = 720;
  o.pixel_width = 1280;
  o.pixel_height = 720;
  o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
  return Screen::create(o);
}

// A headless game window: the 320 by 180 canvas drawn at 1280 by 720, four pixels a unit, with
// the checkout's art (null when the screen cannot start).
inline std::unique_ptr<Screen> make_game_window() {
  Screen::Options o;
  o.pixel_width = 1280;
  o.pixel_height = 720;
  o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
  return Screen::create(o);
}

// A headless screen of the 320 by 180 canvas drawn `pixel_width` pixels across (and nine
// sixteenths of that down), without art (null when the screen cannot start).
inline std::unique_ptr<Screen> make_canvas_screen(int pixel_width) {
  Screen::Options o;
  o.pixel_width = pixel_width;
  o.pixel_height = pixel_width * 9 / 16;
  return Screen::create(o);
}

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
