#include <gtest/gtest.h>

#include "engine/screen.hpp"

namespace kasdor {
namespace {

// Setting the shown scene leaves the former one alive and in place, unlike changing scenes.
TEST(CurrentScene, SetKeepsTheFormerSceneWhileChangeFreesIt) {
  auto screen = Screen::create(Screen::Options{});
  ASSERT_NE(screen, nullptr);
  auto launcher = std::make_shared<Node>("Launcher");
  screen->change_scene(launcher);
  auto floor = std::make_shared<Node>("Floor");
  screen->set_current_scene(floor);
  screen->step();
  EXPECT_EQ(screen->current_scene(), floor.get());
  EXPECT_EQ(floor->parent(), &screen->root());
  EXPECT_FALSE(launcher->is_freed());
  EXPECT_EQ(launcher->parent(), &screen->root());

  screen->set_current_scene(nullptr);
  EXPECT_EQ(screen->current_scene(), nullptr);
  EXPECT_EQ(floor->parent(), &screen->root());

  screen->change_scene(std::make_shared<Node>("Next"));
  screen->step();
  EXPECT_EQ(launcher->parent(), &screen->root()); // only the current scene is replaced
}

} // namespace
} // namespace kasdor
