// The settings panel as the player scene builds it: on the top interface layer, one of the
// scene's closable panels, working the scene's gear button and the real joystick and minimap.

#include "client/ui/settings/settings_panel_component.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/app/settings_adapters.hpp"
#include "client/ui/hotkeys/hotkeys_component.hpp"
#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/hud/status_screen.hpp"
#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/quest_log_panel.hpp"
#include "client/ui/panels/touch_joystick.hpp"
#include "client/ui/settings/config_tab.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/hotkeys_tab.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/social_panels_component.hpp"
#include "engine/label.hpp"
#include "tests/client/ui/panels/hud_controls_fixture.hpp"

namespace kasdor {
namespace {

// Puts the settings panel into a player scene beside the real HUD controls, hotkey bar and chat
// window, so what is tested is the wiring between them and not recorded calls. start_all() starts
// the components, runs a frame and empties the wire; after that a test opens the panel by clicking
// the gear, changes something in a tab and looks at the real component for the effect. The gear is
// a toggle, so the number of clicks decides whether the panel is open.
class SettingsPanelComponentTest : public HudControlsTest {
protected:
  void start_all() {
    HudControlsComponent::Options o;
    o.data_dir = dir;
    o.mobile = true;
    o.map_manager = maps.get();
    o.session = session.get();
    controls = std::make_shared<HudControlsComponent>(o);
    // The panel's file lies in the test's own folder, and the game adapters connect its ports to
    // the real components.
    settings = std::make_shared<SettingsPanelComponent>(SettingsPanelComponent::Options{
        session.get(), dir / "settings_panel.cfg", SettingsAdapters::game()});
    hotkeys =
        std::make_shared<HotkeysComponent>(HotkeysComponent::Options{dir / "spell_hotkeys.cfg"});
    // The settings panel comes before the others here: it finds them at each use.
    social =
        std::make_shared<SocialPanelsComponent>(SocialPanelsComponent::Options{dir, session.get()});
    start({settings, controls, hotkeys, social});
    screen->step();
    // Requests sent while starting are dropped, so the list checked after the first gear click
    // holds what the click caused.
    wire().sent.clear();
  }
  // Clicks the middle of the button's current rectangle and runs a frame. A second call closes the
  // panel again.
  void click_gear() {
    Rect2 r = hud->hud().gear_button->global_rect();
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
    screen->step();
  }
  std::shared_ptr<SettingsPanelComponent> settings;
  std::shared_ptr<HotkeysComponent> hotkeys;
  std::shared_ptr<SocialPanelsComponent> social;
};

TEST_F(SettingsPanelComponentTest, ThePanelSitsOnTheTopLayerAmongTheScenesPanels) {
  start_all();
  SettingsPanel* p = settings->panel();
  ASSERT_NE(p, nullptr);
  std::vector<Control*> panels = scene->ui_panels();
  EXPECT_EQ(std::count(panels.begin(), panels.end(), p), 1) << "one of the scene's panels";
  // The settings node and its inner panel are both direct children of the same slot; the inner
  // panel is not a child of the node.
  EXPECT_EQ(p->parent(), hud->top_ui_slot(PlayerHudComponent::TopPanel::SETTINGS));
  EXPECT_EQ(p->panel()->parent(), hud->top_ui_slot(PlayerHudComponent::TopPanel::SETTINGS));
  EXPECT_EQ(p->gear(), hud->hud().gear_button);
}

TEST_F(SettingsPanelComponentTest, TheGearOpensItAndOtherPanelsCloseIt) {
  start_all();
  SettingsPanel& p = *settings->panel();
  hud->_toggle_status_panel();
  // Stops here if the status panel did not open, since otherwise the check that the gear closes it
  // would pass without meaning anything.
  ASSERT_TRUE(hud->status_visible());
  click_gear();
  EXPECT_TRUE(p.is_open());
  EXPECT_FALSE(hud->status_visible());
  std::vector<std::string> types = wire().sent_types();
  // Compares the whole list, so an extra, missing or reordered request on opening fails.
  EXPECT_EQ(types, (std::vector<std::string>{"ranking_request", "friend_list_request",
                                             "guild_info_request"}));
  // The same rule in the other direction: opening the status panel closes the settings.
  hud->_toggle_status_panel();
  EXPECT_FALSE(p.is_open());
}

TEST_F(SettingsPanelComponentTest, TheConfigTabDrivesTheRealJoystickAndMinimap) {
  start_all();
  SettingsPanel& p = *settings->panel();
  TouchJoystick& stick = *controls->touch_joystick();
  Minimap& map = *controls->minimap();
  click_gear();
  ConfigTab& c = p.config_tab();
  // The tab shows 200 while the joystick goes on holding 180. Opening the panel just reads the
  // component; writing the displayed value back would change a setting the player did not touch.
  EXPECT_EQ(c.hold_time.control.label->text(), "Hold Time: 200ms");
  EXPECT_EQ(stick.get_hold_time_ms(), 180);
  EXPECT_TRUE(c.floating_touchpad->is_pressed());
  c.fixed_touchpad->set_pressed(true);
  EXPECT_EQ(stick.get_mode(), TouchJoystick::Mode::FIXED);
  // The slider works in percent and the joystick in a factor, so 125 becomes 1.25.
  c.size.control.slider->set_value(125);
  EXPECT_FLOAT_EQ(stick.get_size_factor(), 1.25f);
  c.minimap->set_pressed(false);
  EXPECT_FALSE(map.visible());
  // The next opening mirrors what the components now hold.
  click_gear();
  // The click before this one closed the panel, so this one is the fresh opening.
  click_gear();
  EXPECT_TRUE(c.fixed_touchpad->is_pressed());
  EXPECT_FALSE(c.minimap->is_pressed());
}

TEST_F(SettingsPanelComponentTest, UiOpacityFadesTheOtherPanelsAndThisOne) {
  start_all();
  SettingsPanel& p = *settings->panel();
  click_gear();
  // 30 percent becomes an alpha of 0.3, which must reach the settings panel itself as well as a
  // panel owned by another component.
  p.config_tab().ui_opacity.control.slider->set_value(30);
  EXPECT_NEAR(p.panel()->modulate().a, 0.3f, 1e-6);
  EXPECT_NEAR(hud->status_screen()->panel().modulate().a, 0.3f, 1e-6);
}

TEST_F(SettingsPanelComponentTest, TheHotkeysTabListsTheRealBarsSlots) {
  start_all();
  SettingsPanel& p = *settings->panel();
  ASSERT_NE(scene->spell_hotkey_bar, nullptr);
  click_gear();
  VBox& list = *p.hotkeys_tab().list;
  ASSERT_EQ(list.child_count(), static_cast<std::size_t>(SpellHotkeyBar::NUM_SLOTS));
  // Rows are numbered from 1, so index 9 begins with "10. ". Searching backwards from position 0
  // finds the text just at the very start.
  EXPECT_EQ(static_cast<Label*>(list.child(9)->child(0))->text().rfind("10. ", 0), 0u);
  // The option reaches the bar at once, with no frame run in between.
  p.config_tab().auto_target_spells->set_pressed(true);
  EXPECT_TRUE(scene->spell_hotkey_bar->auto_target_spells);
}

TEST_F(SettingsPanelComponentTest, ChatOnAFriendOpensAPrivateTabInTheChatWindow) {
  start_all();
  SettingsPanel& p = *settings->panel();
  ASSERT_NE(p.chat(), nullptr);
  click_gear();
  client->friend_list_update_received.emit(
      Dictionary{{"friends", Array{Dictionary{{"name", "Bob"}, {"online", true}}}}});
  // A friend row holds the name at child 0 and the chat button at child 1.
  Node* row = p.friends_tab()._friends_list->child(0);
  static_cast<Button*>(row->child(1))->pressed.emit();
  EXPECT_FALSE(p.is_open());
  ChatWindowPanel* chat = social->chat_panel();
  ASSERT_NE(chat, nullptr);
  // The tab was opened for "Bob" and is found as "bob", so private tabs are looked up without
  // regard to case.
  EXPECT_NE(chat->private_tab("bob"), nullptr);
}

} // namespace
} // namespace kasdor
