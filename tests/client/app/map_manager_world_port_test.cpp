/*
 * Puts a real MapManager under a screen's root and checks that a MapManagerWorldPort passes on its
 * abort and load signals with the floor's id, for as long as the port lives.
 */
#include "client/app/map_manager_world_port.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/managers/map_manager.hpp"
#include "engine/screen.hpp"

namespace kasdor {
namespace {

TEST(MapManagerWorldPort, PassesTheMapManagersPhasesOn) {
  auto screen = Screen::create(Screen::Options{});
  ASSERT_NE(screen, nullptr);
  auto maps = std::make_shared<MapManager>();
  screen->root().add_child(maps);
  std::vector<std::string> aborted, loaded;
  {
    MapManagerWorldPort port(*maps);
    port.map_aborted.connect([&](const std::string& id) { aborted.push_back(id); });
    port.map_loaded.connect([&](const std::string& id) { loaded.push_back(id); });
    EXPECT_EQ(port.puppet_count(), 0); // no session, no world view
    port.transition_to("no_such_floor", {0, 0});
    screen->step();
    // Emitted by hand, so the load signal is checked without loading a floor; the abort above
    // comes from a real transition to an unknown one.
    maps->map_loaded.emit("overworld");
  }
  // A port that is gone hears nothing more.
  maps->transition_aborted.emit("later");
  EXPECT_EQ(aborted, (std::vector<std::string>{"no_such_floor"}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"overworld"}));
  maps->queue_free();
  Node::flush_queued_frees();
}

} // namespace
} // namespace kasdor
