#include "client/ui/panels/hud_controls_component.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/player_info_panel.hpp"
#include "client/ui/panels/quest_log_panel.hpp"
#include "client/ui/panels/touch_joystick.hpp"
#include "engine/button.hpp"
#include "engine/panel.hpp"
#include "tests/client/ui/panels/hud_controls_fixture.hpp"

namespace kasdor {
namespace {

using HudControlsComponentTest = HudControlsTest;

TEST_F(HudControlsComponentTest, BuildsTheControlsOnTheirLayersAndAddsThePanelsToTheScene) {
  start_controls();
  ASSERT_NE(controls->touch_joystick(), nullptr);
  ASSERT_NE(controls->minimap(), nullptr);
  ASSERT_NE(controls->quest_log_panel(), nullptr);
  ASSERT_NE(controls->player_info_panel(), nullptr);
  EXPECT_EQ(controls->touch_joystick()->parent(), scene->canvas_layer);
  EXPECT_EQ(controls->minimap()->parent(), scene->canvas_layer);
  EXPECT_EQ(controls->quest_log_panel()->parent(),
            hud->top_ui_slot(PlayerHudComponent::TopPanel::QUEST_LOG));
  EXPECT_EQ(controls->player_info_panel()->parent(),
            hud->top_ui_slot(PlayerHudComponent::TopPanel::PLAYER_INFO));
  // The quest log and the popup are closable panels; the stick and the minimap are not.
  std::vector<Control*> panels = scene->ui_panels();
  auto added = [&](const Control* c) {
    return std::find(panels.begin(), panels.end(), c) != panels.end();
  };
  EXPECT_FALSE(added(controls->touch_joystick()));
  EXPECT_FALSE(added(controls->minimap()));
  EXPECT_TRUE(added(controls->quest_log_panel()));
  EXPECT_TRUE(added(controls->player_info_panel()));
  // The quest log works the scene's MissionsButton, and its files go to the folder given.
  EXPECT_EQ(controls->quest_log_panel()->toggle_button, hud->hud().missions_button);
  EXPECT_EQ(controls->minimap()->save_path(), dir / "minimap_explored.cfg");
  EXPECT_EQ(controls->touch_joystick()->save_path(), dir / "touch_controls.cfg");
  EXPECT_EQ(controls->quest_log_panel()->save_path(), dir / "quest_log_panel.cfg");
}

TEST_F(HudControlsComponentTest, OnePanelAtATimeAcrossTheQuestLogThePopupAndTheStatusScreen) {
  start_controls();
  QuestLogPanel& log = *controls->quest_log_panel();
  PlayerInfoPanel& info = *controls->player_info_panel();
  auto& other = puppet<RemotePlayer>(77, AT + Vector2{32, 0});
  other.character_name = "Borin";

  // Click targeting asks to inspect another player: the popup opens on it.
  scene->targeting_manager->player_inspect_requested.emit(other);
  ASSERT_TRUE(info.is_shown());
  EXPECT_EQ(info.name_label()->text(), "Borin");

  // The MissionsButton opens the quest log, which closes the popup.
  Button& missions = *hud->hud().missions_button;
  Rect2 b = missions.global_rect();
  screen->click({b.x + b.w / 2, b.y + b.h / 2});
  EXPECT_TRUE(log.is_shown());
  EXPECT_FALSE(info.is_shown());
  EXPECT_EQ(sent_of("quest_action_request").size(), 1u);

  // The status screen closes the quest log; reopening the popup closes the status screen.
  hud->_toggle_status_panel();
  EXPECT_FALSE(log.is_shown());
  scene->targeting_manager->player_inspect_requested.emit(other);
  EXPECT_FALSE(hud->status_visible());
  EXPECT_TRUE(info.is_shown());

  // The panels' opacity reaches both.
  scene->apply_ui_panels_opacity(0.4f);
  EXPECT_FLOAT_EQ(info.popup()->modulate().a, 0.4f);
  EXPECT_FLOAT_EQ(log.panel()->modulate().a, 0.4f);
  // Closing every panel leaves the minimap and the stick alone.
  scene->close_all_ui_panels();
  EXPECT_FALSE(info.is_shown());
  EXPECT_TRUE(controls->minimap()->visible());
  EXPECT_TRUE(controls->touch_joystick()->is_enabled());
}

TEST_F(HudControlsComponentTest, AStickTapResolvesThroughClickTargeting) {
  start_controls();
  TouchJoystick& stick = *controls->touch_joystick();
  EXPECT_EQ(stick.targeting_manager, scene->targeting_manager);
  auto& other = puppet<RemotePlayer>(78, AT + Vector2{64, 0});
  // The pointer rests on the other player's puppet.
  scene->targeting_manager->pointer_world = [&] { return other.global_position(); };
  stick.set_mode(TouchJoystick::Mode::FIXED);
  InputEvent e;
  e.kind = InputEvent::Kind::TOUCH;
  e.pressed = true;
  e.position = {300, 10}; // off the stick
  screen->dispatch(e);
  EXPECT_TRUE(controls->player_info_panel()->is_shown());
  EXPECT_EQ(controls->player_info_panel()->target_entity_id(), 78);
}

} // namespace
} // namespace kasdor
