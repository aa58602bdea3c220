// The inventory button: both panels open together after every other panel closed, and close
// together; without the panels the press is a logged no-op.

#include <gtest/gtest.h>

#include "client/ui/hotkeys/ui_controller.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {
namespace {

// Builds a small scene with a layer and a controller, and stands in for the rest of the UI with
// ports that count their calls. Each test adds the widgets it needs before start, then presses the
// button by emitting its signal. The closing port really hides both panels, so they end up visible
// only if the controller shows them after that call.
class UIControllerTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    scene = &screen->root().add<Visual>("Scene");
    canvas = &scene->add<Layer>(1, "CanvasLayer");
    controller = &scene->add<UIController>();
    ports.close_all_ui_panels = [this] {
      ++closed;
      // The pointers stay null in a test that never calls add_panels.
      if (inventory)
        inventory->hide();
      if (equipment)
        equipment->hide();
    };
    ports.play_click = [this] { ++clicks; };
    ports.refresh_views = [this] { ++refreshed; };
  }
  void add_panels() {
    inventory = &canvas->add<Panel>("InventoryPanel");
    equipment = &canvas->add<Panel>("EquipmentPanel");
    // Both start hidden, so the first press is an opening one.
    inventory->hide();
    equipment->hide();
  }
  Visual* scene = nullptr;
  Layer* canvas = nullptr;
  UIController* controller = nullptr;
  UIController::Ports ports;
  Panel* inventory = nullptr;
  Panel* equipment = nullptr;
  int closed = 0, clicks = 0, refreshed = 0;
};

TEST_F(UIControllerTest, OnePressOpensBothPanelsTheNextHidesBoth) {
  add_panels();
  auto& button = canvas->add<Button>("Bag", "InventoryButton");
  controller->start(*scene, ports);
  // With two connections one press would run the handler twice, and two presses would count four
  // clicks instead of two.
  controller->start(*scene, ports); // connected once all the same
  button.pressed.emit();
  EXPECT_TRUE(inventory->visible());
  EXPECT_TRUE(equipment->visible());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(refreshed, 1);
  button.pressed.emit();
  EXPECT_FALSE(inventory->visible());
  EXPECT_FALSE(equipment->visible());
  // Hiding does not go through the closing port, so its count stays at 1 while the click sound
  // plays for both presses.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UIControllerTest, AButtonDirectlyUnderTheSceneIsFoundToo) {
  add_panels();
  scene->add<Button>("Bag", "InventoryButton");
  controller->start(*scene, ports);
  EXPECT_NE(controller->inventory_button, nullptr);
}

TEST_F(UIControllerTest, WithoutThePanelsThePressChangesNothing) {
  auto& button = canvas->add<Button>("Bag", "InventoryButton");
  controller->start(*scene, ports);
  button.pressed.emit();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(closed, 0);
}

} // namespace
} // namespace kasdor
