/*
 * Gives the map manager a function that builds the player scene from a list of component
 * factories. The list is kept inside that function, so the caller's copy may go away after
 * `install`.
 */
#include "client/scenes/char/player_scene_setup.hpp"

#include "client/managers/map_manager.hpp"

namespace kasdor {

std::vector<PlayerSceneSetup::ComponentFactory> PlayerSceneSetup::default_components() {
  // One line per component as the HUD and result handlers arrive.
  return {};
}

void PlayerSceneSetup::install(MapManager& maps) { install(maps, default_components()); }

void PlayerSceneSetup::install(MapManager& maps, std::vector<ComponentFactory> components) {
  maps.make_player_scene = [components = std::move(components)]() -> std::shared_ptr<Node> {
    return make(components);
  };
}

std::shared_ptr<PlayerScene>
PlayerSceneSetup::make(const std::vector<ComponentFactory>& components) {
  PlayerScene::Options options;
  // Factories run anew for each scene built, in list order; an empty one is skipped, since calling
  // an empty `std::function` throws.
  for (const ComponentFactory& f : components)
    if (f)
      options.components.push_back(f());
  return PlayerScene::create(std::move(options));
}

} // namespace kasdor
