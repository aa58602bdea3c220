/*
 * Drives the gesture that lets one HUD button be both clicked and dragged, using simulated mouse
 * input. Short travel ends in the click callback, while longer travel moves the button within the
 * screen and ends in the save callback. Two options alter how far the crossing motion moves the
 * button and whether a click also saves.
 */
#include "client/ui/kit/draggable_hud_button.hpp"

#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

class DraggableButton : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    gear = &hud->add<Button>("Gear");
    gear->set_rect({100, 100, 20, 20});
    screen->step();
  }
  void make(DraggableHudButton::Options options = {}) {
    gesture = std::make_unique<DraggableHudButton>(
        *gear, [this] { ++clicks; }, [this] { ++saves; }, options);
  }
  // A press at the button's centre, motions of `step` each, then a release.
  void gesture_by(Vector2 step, int motions) {
    // Taken from the button's present place, so a second gesture in the same test still starts on
    // it after the first has moved it.
    Vector2 at = gear->global_position() + Vector2{10, 10};
    screen->mouse_press(at);
    for (int i = 0; i < motions; ++i) {
      at += step;
      screen->mouse_move(at);
    }
    screen->mouse_release(at);
  }

  Button* gear = nullptr;
  std::unique_ptr<DraggableHudButton> gesture;
  int clicks = 0;
  int saves = 0;
};

TEST_F(DraggableButton, ShortTravelClicksLongerTravelMovesAndSaves) {
  make();
  int own_presses = 0;
  gear->pressed.connect([&] { ++own_presses; });
  gesture_by({1, 0}, 3); // 3 units: a click
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(gear->position(), (Vector2{100, 100}));

  gesture_by({1, 0}, 5); // crosses 4 at the fifth unit: only that motion moves it
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(gear->position(), (Vector2{101, 100}));
  EXPECT_EQ(own_presses, 0); // the gesture owns the button's pointer input
}

TEST_F(DraggableButton, DragStopsAtTheScreenEdges) {
  make();
  gesture_by({-30, -30}, 8);
  EXPECT_EQ(gear->position(), (Vector2{0, 0}));
  gesture_by({50, 50}, 10);
  // The ten motions add up to 500 units each way, far past the 320 by 180 screen, so the button
  // ends with its far corner on the edge.
  EXPECT_EQ(gear->position(), (Vector2{320 - gear->size().x, 180 - gear->size().y}));
  EXPECT_EQ(saves, 2);
}

TEST_F(DraggableButton, HotkeyVariantMovesWholeTravelAndAlwaysSaves) {
  make({.move_whole_travel_on_crossing = true, .save_without_drag = true});
  gesture_by({1, 0}, 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(saves, 1);
  gesture_by({1, 0}, 5);
  // The crossing motion applies all 5 units here, 100 to 105, where the default applied only the
  // last one and gave 101.
  EXPECT_EQ(gear->position(), (Vector2{105, 100}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(saves, 2);
}

} // namespace
} // namespace kasdor
