#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "client/player/player_scene.hpp"

namespace kasdor {

class MapManager;

// How the game screen makes its player scene: the map manager's make_player_scene builds a
// PlayerScene with a fresh set of the game's components (HUD, server results, NPC panels).
class PlayerSceneSetup {
public:
  using ComponentFactory = std::function<std::shared_ptr<PlayerSceneComponent>()>;

  // A factory of a fresh T made from copies of `args`.
  template <typename T, typename... Args> static ComponentFactory component(Args... args) {
    return [args...]() -> std::shared_ptr<PlayerSceneComponent> {
      return std::make_shared<T>(args...);
    };
  }

  // The components of the game's player scene, in the order they take part in each step.
  static std::vector<ComponentFactory> default_components();
  // Makes `maps` build the player scene at the first floor load.
  static void install(MapManager& maps);
  static void install(MapManager& maps, std::vector<ComponentFactory> components);
  static std::shared_ptr<PlayerScene> make(const std::vector<ComponentFactory>& components);
};

} // namespace kasdor
