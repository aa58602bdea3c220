#pragma once

// The player scene with the HUD's components and the HUD controls on a headless floor, with a
// map manager of its own, an open grid, a settings folder of its own, and the player's
// server-result handlers (whose path handler walks the paths the minimap plans).

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/managers/map_manager.hpp"
#include "client/player/combat_state_machine.hpp"
#include "client/player/player_results_component.hpp"
#include "client/player/targeting_manager.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/world/world_sync.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/client/ui/hud/player_hud_fixture.hpp"

namespace kasdor {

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
    start({std::make_shared<PlayerResultsComponent>(), controls});
    paths = PathCount{};
    scene->targeting_manager->path_found.connect(LifetimeToken(_paths_life),
                                                 [this](const SharedTilePath& path) {
                                                   ++paths.count;
                                                   paths.last = path ? *path : TilePath{};
                                                 });
  }

  // The paths click targeting handed on (by the minimap), the last one as emitted.
  struct PathCount {
    int count = 0;
    TilePath last;
  };

  static void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
  }

  std::filesystem::path dir;
  std::unique_ptr<MapManager> maps;
  std::shared_ptr<WorldSync> view;
  std::shared_ptr<HudControlsComponent> controls;
  PathCount paths;
  std::shared_ptr<const int> _paths_life = std::make_shared<const int>(0);
};

} // namespace kasdor
