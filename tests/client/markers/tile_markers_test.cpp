#include <gtest/gtest.h>

#include <algorithm>

#include "client/markers/click_indicator.hpp"
#include "client/markers/debug_grid.hpp"
#include "client/markers/debug_move_line.hpp"
#include "client/markers/sqm_selecionado.hpp"
#include "client/scenes/floor_scene.hpp"
#include "shared/systems/movement_system.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class TileMarkers : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MovementSystem::configure_region({{-50, -50}, {100, 100}});
    auto& cam = screen->root().add<Camera>("Camera");
    cam.set_position({0, 0});
    screen->clear_color = {0, 0, 0, 1};
  }
  // The brightest red of the pixels around a canvas point (thin lines fall on pixel edges).
  float red_near(int x, int y) {
    float r = 0;
    for (int dy = -1; dy <= 0; ++dy)
      for (int dx = -1; dx <= 0; ++dx)
        r = std::max(r, screen->pixel_at(x + dx, y + dy).r);
    return r;
  }
};

TEST_F(TileMarkers, TheClickMarkerPulsesForEverAboveTheFloor) {
  auto& marker = screen->root().add<ClickIndicator>();
  EXPECT_FALSE(marker.visible());
  EXPECT_EQ(marker.z_index(), 1);
  screen->step_frames(24); // 0.4 s: at the top of the beat
  EXPECT_NEAR(marker.scale().x, 1.15f, 0.01f);
  screen->step_frames(24);
  EXPECT_NEAR(marker.scale().x, 0.9f, 0.01f);
  screen->step_frames(48 * 3 + 24); // still beating several beats later
  EXPECT_NEAR(marker.scale().x, 1.15f, 0.01f);
  marker.set_scale({1, 1});
  marker.show();
  screen->draw();
  // The outer ring 14 units out, the inner 7, nothing between them.
  EXPECT_GT(red_near(160 + 13, 90), 0.7f);
  EXPECT_GT(red_near(160 + 6, 90), 0.7f);
  EXPECT_LT(red_near(160 + 10, 90), 0.1f);
}

TEST_F(TileMarkers, TheClickMarkerRestsOffTheTreeAndBeatsAgainOnAFloor) {
  auto& floor = screen->root().add<Node>("Floor");
  auto& marker = floor.add<ClickIndicator>();
  screen->step_frames(10);
  // A floor swapped out mid-beat: its marker's beat ends without a screen to ask.
  std::shared_ptr<Node> kept = screen->root().remove_child(floor);
  screen->step_frames(120);
  screen->root().add_child(kept);
  marker.set_scale({1, 1});
  screen->step_frames(24);
  EXPECT_NEAR(marker.scale().x, 1.15f, 0.01f);
}

TEST_F(TileMarkers, TheTileHighlightFollowsTheMouseAndTheWalkability) {
  auto& sqm = screen->root().add<SQMSelecionado>();
  Vector2 mouse{40, 8};
  sqm.mouse_world = [&mouse] { return mouse; };
  MovementSystem::set_solid({2, 0});

  screen->step();
  EXPECT_FALSE(sqm.visible()); // disabled: nothing

  sqm.enabled = true;
  screen->step();
  EXPECT_TRUE(sqm.visible());
  EXPECT_EQ(sqm.position(), (Vector2{32, 0}));
  EXPECT_EQ(sqm.border_color(), SQMSelecionado::COLOR_LIVRE);

  mouse = {70, 8}; // the solid tile
  screen->step();
  EXPECT_EQ(sqm.position(), (Vector2{64, 0}));
  EXPECT_EQ(sqm.border_color(), SQMSelecionado::COLOR_BLOQUEADO);

  sqm.enabled = false;
  screen->step();
  EXPECT_FALSE(sqm.visible());
  EXPECT_EQ(sqm.last_tile(), SQMSelecionado::NO_TILE);
  sqm.enabled = true; // over the same tile as before: shown at once
  screen->step();
  EXPECT_TRUE(sqm.visible());

  mouse = {32 * 60.0f, 0}; // outside the grid
  screen->step();
  EXPECT_FALSE(sqm.visible());
  MovementSystem::set_walkable({2, 0});
}

TEST_F(TileMarkers, ThePathLineRunsFromItsOwnerThroughTheWalkedList) {
  auto& player = screen->root().add<Visual>("Player");
  player.set_position({0, 0});
  auto& line = player.add<DebugMoveLine>();
  auto path = std::make_shared<std::vector<Vector2>>();
  line.path_points = path;
  line.show();
  screen->draw();
  EXPECT_LT(red_near(160 + 20, 90), 0.1f); // an empty list draws nothing

  path->push_back({40, 0});
  path->push_back({40, 40});
  screen->draw();
  EXPECT_GT(red_near(160 + 20, 90), 0.7f);      // along the first leg
  EXPECT_GT(red_near(160 + 40, 90 + 20), 0.7f); // along the second
  path->erase(path->begin());                   // the first step taken: the line shortens
  screen->draw();
  EXPECT_LT(red_near(160 + 20, 90), 0.1f);      // the first leg is gone
  EXPECT_GT(red_near(160 + 20, 90 + 20), 0.7f); // straight to the next point
}

TEST_F(TileMarkers, ThePathLineReadsItsSourceEveryFrame) {
  auto& player = screen->root().add<Visual>("Player");
  auto& line = player.add<DebugMoveLine>();
  // The walker keeps its own list; the line only holds a function that reads it.
  std::vector<Vector2> walked{{40, 0}, {40, 40}};
  line.set_path_source([&walked] { return std::span<const Vector2>(walked); });
  line.show();
  screen->draw();
  EXPECT_GT(red_near(160 + 20, 90), 0.7f);
  walked.erase(walked.begin());
  screen->draw();
  EXPECT_LT(red_near(160 + 20, 90), 0.1f) << "the step taken is gone at once";
  walked.clear();
  screen->draw();
  EXPECT_LT(red_near(160 + 40, 90 + 20), 0.1f) << "an empty walk draws nothing";
}

TEST_F(TileMarkers, TheGridLinesTheViewport) {
  auto& grid = hud->add<DebugGrid>();
  grid.grid_size = 32;
  grid.grid_color = {1, 1, 1, 1};
  screen->draw();
  EXPECT_GT(red_near(64, 50), 0.9f);
  EXPECT_GT(red_near(50, 96), 0.9f);
  EXPECT_LT(red_near(50, 50), 0.1f);
}

TEST(FloorSceneMarkers, EveryFloorRootHoldsTheClickMarkerAndTheTileHighlight) {
  auto floor = FloorScene::instantiate(std::make_shared<TilemapGridMap>());
  auto* marker = dynamic_cast<ClickIndicator*>(floor->find_child("ClickIndicator", false));
  auto* sqm = dynamic_cast<SQMSelecionado*>(floor->find_child("SQMSelecionado", false));
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(sqm, nullptr);
  EXPECT_FALSE(marker->visible());
  EXPECT_FALSE(sqm->visible());
  EXPECT_FALSE(sqm->enabled);
}

} // namespace
} // namespace kasdor
