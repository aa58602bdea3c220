// The game screen as the program assembles it: the player scene its map manager makes holds
// each of the game's components exactly once.

#include "client/app/game_screen.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <typeindex>

#include "client/app/player_scene_setup.hpp"
#include "client/managers/map_manager.hpp"
#include "client/player/player_scene.hpp"
#include "tests/support/character_in_world.hpp"

namespace kasdor {
namespace {

TEST(GameScreenAssembly, ThePlayerSceneHoldsEachDefaultComponentExactlyOnce) {
  testing::GameClient game;
  ASSERT_NE(game.screen, nullptr);
  ASSERT_TRUE(game.maps->make_player_scene);
  std::shared_ptr<Node> made = game.maps->make_player_scene();
  auto* scene = dynamic_cast<PlayerScene*>(made.get());
  ASSERT_NE(scene, nullptr);
  std::map<std::type_index, int> in_scene;
  for (const auto& c : scene->components())
    ++in_scene[std::type_index(typeid(*c))];
  const std::vector<PlayerSceneSetup::ComponentFactory> defaults =
      PlayerSceneSetup::default_components();
  EXPECT_EQ(scene->components().size(), defaults.size());
  for (const PlayerSceneSetup::ComponentFactory& make : defaults) {
    std::shared_ptr<PlayerSceneComponent> one = make();
    EXPECT_EQ(in_scene[std::type_index(typeid(*one))], 1) << typeid(*one).name();
  }
}

} // namespace
} // namespace kasdor
