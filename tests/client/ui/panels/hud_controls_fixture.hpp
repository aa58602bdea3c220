#pragma once

// The player scene with the HUD's components and the HUD controls on a headless floor, with a
// map manager of its own, an open grid, a settings folder of its own, and a stand-in for the
// player's path handler (which comes with the server-result handlers): a non-empty path goes to
// the combat state machine, which sends the "move_request".

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/managers/map_manager.hpp"
#include "client/managers/targeting_manager.hpp"
#include "client/network/world_sync.hpp"
#include "client/scenes/char/combat_state_machine.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"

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

class HudControlsTest : public PlayerHudTest {
protected:
  void SetUp() override {
    PlayerHudTest::SetUp();
    MovementSystem::instance().active_grid = MovementSystem::new_grid();
    std::string pattern = (std::filesystem::temp_directory_path() / "kasdor-hudc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    maps = std::make_unique<MapManager>();
    maps->current_map_id = "overworld";
    view = std::make_shared<WorldSync>();
    session->active_world_sync = view;
  }
  void TearDown() override {
    PlayerHudTest::TearDown();
    view.reset();
    maps.reset();
    MovementSystem::instance().active_grid = MovementSystem::new_grid();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void start_controls(bool mobile = true) {
    HudControlsComponent::Options o;
    o.data_dir = dir;
    o.mobile = mobile;
    o.map_manager = maps.get();
    o.session = session.get();
    controls = std::make_shared<HudControlsComponent>(o);
    path_handler = std::make_shared<PathHandlerStandIn>();
    start({controls, path_handler});
  }

  static void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
  }

  std::filesystem::path dir;
  std::unique_ptr<MapManager> maps;
  std::shared_ptr<WorldSync> view;
  std::shared_ptr<HudControlsComponent> controls;
  std::shared_ptr<PathHandlerStandIn> path_handler;
};

} // namespace kasdor
