#pragma once

// The stage of the in-game screenshots with the own character on it: the shipped overworld at
// 1280 by 720, a game link that never connects, the session, and the player scene a test makes
// from its components, standing on the overworld's player anchor. Pictures go to the build
// folder's screenshots/.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/player/player_scene.hpp"
#include "client/scenes/floor_scene.hpp"
#include "engine/screen.hpp"
#include "platform/rng.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/overworld_screen.hpp"

namespace kasdor {

class ScreenshotStageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Seeded, so that sparks and particles spread the same way on every run.
    Rng::install(std::make_unique<SeededRngSource>(7));
    MorkaAStarGrid2D* walls = nullptr;
    if (walls_on_the_active_grid) {
      MovementSystem::instance().active_grid = MovementSystem::new_grid();
      walls = &MovementSystem::instance().active_grid;
    }
    OverworldScreen stage = make_overworld_screen(walls);
    ASSERT_NE(stage.floor, nullptr);
    screen = std::move(stage.screen);
    floor = stage.floor;
    data = stage.data;
    at = MovementSystem::snap_to_tile_center(data->player_anchor_position);
    Node* anchor = floor->find_child("PlayerAnchor");
    ASSERT_NE(anchor, nullptr);
    world = anchor->parent();
    client = std::make_shared<NetworkClient>(net.factory(), testing::quiet_link_log());
    session = std::make_shared<NetworkSession>();
    session->selected_character_name = "Aria";
  }
  void TearDown() override {
    scene.reset();
    floor.reset();
    session.reset();
    screen.reset();
    if (walls_on_the_active_grid)
      MovementSystem::instance().active_grid = MovementSystem::new_grid();
    Rng::reset_to_os_seed();
  }

  // The player scene of `components` on `client` and `session`, placed on the player anchor
  // beside the floor's other y-sorted nodes.
  void place_scene(std::vector<std::shared_ptr<PlayerSceneComponent>> components) {
    PlayerScene::Options po;
    po.client = client;
    po.session = session.get();
    po.components = std::move(components);
    scene = PlayerScene::create(po);
    scene->set_position(at);
    world->add_child(scene);
  }
  std::filesystem::path shot(const char* name) const {
    return std::filesystem::path(KASDOR_BINARY_DIR) / "screenshots" / name;
  }

  // Set before SetUp: the floor's walls go to the grid the player walks on (the minimap draws
  // it), which is fresh for the test and again after it.
  bool walls_on_the_active_grid = false;
  testing::FakeNetwork net;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<FloorScene> floor;
  std::shared_ptr<const TilemapGridMap> data;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<PlayerScene> scene;
  // The floor's y-sorted nodes, where the player and the puppets stand.
  Node* world = nullptr;
  Vector2 at;
};

} // namespace kasdor
