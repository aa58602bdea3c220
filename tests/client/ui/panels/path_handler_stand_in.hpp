#pragma once

// Stands for the player's path handler, which comes with the server-result handlers: a
// non-empty path goes to the combat state machine, which sends the "move_request".

#include <memory>

#include "client/managers/targeting_manager.hpp"
#include "client/scenes/char/combat_state_machine.hpp"
#include "client/scenes/char/player_scene.hpp"

namespace kasdor {

class PathHandlerStandIn : public PlayerSceneComponent {
public:
  void on_start_up(PlayerScene& scene, Step step, NetworkClient*) override {
    if (step != Step::CONNECT_TARGETING || !scene.targeting_manager)
      return;
    scene.targeting_manager->path_found.connect(
        LifetimeToken(_life), [&scene, this](const SharedTilePath& path) {
          ++paths;
          last_path = path ? *path : TilePath{};
          if (!path || path->empty() || !scene.combat_state_machine)
            return;
          // Like the player's own handler: the first point is the tile it stands on.
          auto rest = std::make_shared<TilePath>(path->begin() + 1, path->end());
          scene.combat_state_machine->final_destination = path->back();
          scene.combat_state_machine->set_current_path(rest);
        });
  }
  int paths = 0;
  TilePath last_path;

private:
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

} // namespace kasdor
