#pragma once

#include <memory>
#include <string>

#include "client/scenes/floor_scene.hpp"
#include "engine/screen.hpp"
#include "engine/sprite_frames.hpp"
#include "shared/data/floor_scene_loader.hpp"
#include "shared/data/map_registry.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {

// The stage of the in-game screenshots: the game's 1280 by 720 window showing the shipped
// overworld, with the checkout's art. `floor` is null when the screen or the floor did not load.
struct OverworldScreen {
  std::unique_ptr<Screen> screen;
  std::shared_ptr<FloorScene> floor;
  std::shared_ptr<const TilemapGridMap> data;
};

// `walls`, when given, is the grid the floor's walls go to (the one the player walks on).
inline OverworldScreen make_overworld_screen(MorkaAStarGrid2D* walls = nullptr) {
  OverworldScreen stage;
  SpriteFrames::set_assets_dir(std::string(KASDOR_SOURCE_DIR) + "/assets");
  stage.screen = make_game_window();
  auto def = MapRegistry::instance().get_data("overworld");
  if (!stage.screen || !def)
    return stage;
  auto loaded = FloorSceneLoader::load(def->scene_path);
  if (!loaded.scene)
    return stage;
  stage.data = std::make_shared<const TilemapGridMap>(std::move(*loaded.scene));
  stage.floor = FloorScene::instantiate(stage.data);
  if (walls)
    stage.floor->set_active_grid(walls);
  stage.screen->change_scene(stage.floor);
  return stage;
}

} // namespace kasdor
