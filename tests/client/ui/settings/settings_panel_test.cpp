// The settings panel's frame, gear button, Config tab, mirror and settings file.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "client/ui/settings/config_tab.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/settings_panel_config.hpp"
#include "engine/input_event.hpp"
#include "engine/label.hpp"
#include "tests/client/ui/settings/settings_panel_fixture.hpp"

namespace kasdor {
namespace {

using testing::SettingsPanelTest;

// The parent folders are made first because an ofstream does not create missing ones and would
// fail without a word. The stream is a temporary, so the text is flushed and the file closed by
// the end of the statement, before a caller loads it or reads its write time.
void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Walks the tree depth first, a node before its children, and counts the root itself when it is a
// button. It also goes below buttons, so nested ones are found. The pointers are borrowed: they
// hold only as long as the nodes stay alive, so collect them again after rows are rebuilt.
std::vector<Button*> buttons_under(Node& root) {
  std::vector<Button*> out;
  if (auto* b = dynamic_cast<Button*>(&root))
    out.push_back(b);
  for (const auto& c : root.children())
    for (Button* b : buttons_under(*c))
      out.push_back(b);
  return out;
}

// The expected corner follows from centring 260 by 160 on a 320 by 180 screen: (320 - 260) / 2 =
// 30 and (180 - 160) / 2 = 10.
TEST_F(SettingsPanelTest, BuildsAHiddenCentredFrameWithEightTabsInOrder) {
  SettingsPanel& p = start();
  ASSERT_NE(p.panel(), nullptr);
  EXPECT_EQ(p.panel()->parent(), hud);
  EXPECT_FALSE(p.panel()->visible());
  EXPECT_EQ(p.mouse_filter(), Control::MouseFilter::IGNORE);
  open();
  Rect2 r = p.panel()->global_rect();
  EXPECT_EQ(r.w, 260);
  EXPECT_EQ(r.h, 160);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 10);
  // A wrong count ends the test at this point, because the loop below asks for titles 0 to 7.
  ASSERT_EQ(p.tabs()->tab_count(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(p.tabs()->tab_title(i), SettingsPanel::TAB_TITLES[static_cast<std::size_t>(i)]);
}

// Two rounds are needed to show that the requests belong to each opening and not just to the first
// one.
TEST_F(SettingsPanelTest, EveryOpeningAsksRankingFriendsAndGuildInOrderAndClosingNothing) {
  SettingsPanel& p = start();
  const std::vector<std::string> three{"ranking_request", "friend_list_request",
                                       "guild_info_request"};
  for (int round = 0; round < 2; ++round) {
    p.toggle();
    EXPECT_TRUE(p.is_open());
    EXPECT_EQ(sent_types(), three) << "opening " << round;
    EXPECT_EQ(log.calls.front(), "close_all_ui_panels");
    // Both records are emptied between the two toggles, so the checks after closing see what
    // closing alone did, and the next round cannot pass on leftovers.
    wire().sent.clear();
    log.calls.clear();
    p.toggle();
    EXPECT_FALSE(p.is_open());
    EXPECT_TRUE(sent_types().empty());
    EXPECT_TRUE(log.calls.empty());
  }
}

// Opening copies the components' values into the controls. If that copying fired the controls'
// signals, the components would be called back with rounded values and the settings saved, so the
// log may hold nothing but the call made by opening.
TEST_F(SettingsPanelTest, TheMirrorFiresNothingAndWritesNoFile) {
  // These values go in before the panel opens, and differ from the ones the defaults test expects,
  // so a control that was not mirrored stands out.
  touchpad->fixed = true;
  touchpad->size = 1.25f;
  touchpad->sensitivity = 0.75f;
  touchpad->opacity = 0.6f;
  touchpad->hold_ms = 180;
  minimap->shown = false;
  bar->auto_target = true;
  bar->width = 1.5f;
  SettingsPanel& p = start();
  p.toggle();
  ConfigTab& c = p.config_tab();
  EXPECT_EQ(log.calls, std::vector<std::string>{"close_all_ui_panels"});
  EXPECT_FALSE(std::filesystem::exists(save_path()));
  EXPECT_FALSE(c.minimap->is_pressed());
  EXPECT_TRUE(c.fixed_touchpad->is_pressed());
  EXPECT_FALSE(c.floating_touchpad->is_pressed());
  EXPECT_TRUE(c.auto_target_spells->is_pressed());
  // 180 ms sits between the 150 and 200 steps: the slider shows 200, the joystick keeps 180.
  EXPECT_EQ(c.hold_time.control.slider->value(), 200);
  EXPECT_EQ(c.hold_time.control.label->text(), "Hold Time: 200ms");
  EXPECT_EQ(touchpad->hold_ms, 180);
  // Factors are shown as whole percentages: 1.25 reads 125%, 0.75 reads 75%.
  EXPECT_EQ(c.size.control.label->text(), "Size: 125%");
  EXPECT_EQ(c.sensitivity.control.label->text(), "Sensitivity: 75%");
  EXPECT_EQ(c.touchpad_opacity.control.label->text(), "Touchpad Opacity: 60%");
  EXPECT_EQ(c.bar_width.control.label->text(), "Spell Bar Width: 150%");
  // No value was set for this one above and no settings file exists, so it stays at its default of
  // 100%.
  EXPECT_EQ(c.button_opacity.control.label->text(), "Button Opacity: 100%");
}

TEST_F(SettingsPanelTest, WithAllDefaultsTheControlsShowTheComponentsDefaults) {
  SettingsPanel& p = start();
  p.toggle();
  ConfigTab& c = p.config_tab();
  EXPECT_TRUE(c.minimap->is_pressed());
  // One mode is shown as two boxes: when the touchpad is not fixed, the floating box must be the
  // ticked one.
  EXPECT_FALSE(c.fixed_touchpad->is_pressed());
  EXPECT_TRUE(c.floating_touchpad->is_pressed());
  EXPECT_TRUE(c.enemies_on_minimap->is_pressed());
  EXPECT_FALSE(c.auto_target_spells->is_pressed());
  EXPECT_FALSE(c.debug_line->is_pressed());
  EXPECT_FALSE(c.highlight_sqm->is_pressed());
  EXPECT_EQ(c.size.control.label->text(), "Size: 100%");
  EXPECT_EQ(c.ui_opacity.control.label->text(), "UI Opacity: 100%");
}

// One action on one control, with the whole log it must leave. The lists are compared in full, so
// a repeated call, an extra one or a different order fails as well as a missing one.
struct ControlCase {
  const char* name;
  std::function<void(ConfigTab&)> act;
  std::vector<std::string> calls;
};

TEST_F(SettingsPanelTest, EachConfigControlActsOnceOnItsComponent) {
  // Percent sliders reach the component divided by 100 and are logged with six decimals, so 150
  // gives 1.500000. The hold time is passed on unchanged in milliseconds. Auto-target is the one
  // case with two entries, the change and then the save.
  const ControlCase cases[] = {
      {"minimap off",
       [](ConfigTab& c) { c.minimap->set_pressed(false); },
       {"set_minimap_visible false"}},
      {"enemies off",
       [](ConfigTab& c) { c.enemies_on_minimap->set_pressed(false); },
       {"set_show_enemies false"}},
      {"auto-target on",
       [](ConfigTab& c) { c.auto_target_spells->set_pressed(true); },
       {"auto_target_spells true", "save_config"}},
      {"fixed touchpad",
       [](ConfigTab& c) { c.fixed_touchpad->set_pressed(true); },
       {"set_mode FIXED"}},
      {"size 150",
       [](ConfigTab& c) { c.size.control.slider->set_value(150); },
       {"set_size_factor 1.500000"}},
      {"sensitivity 200",
       [](ConfigTab& c) { c.sensitivity.control.slider->set_value(200); },
       {"set_sensitivity 2.000000"}},
      {"hold 250",
       [](ConfigTab& c) { c.hold_time.control.slider->set_value(250); },
       {"set_hold_time_ms 250"}},
      {"touchpad opacity 40",
       [](ConfigTab& c) { c.touchpad_opacity.control.slider->set_value(40); },
       {"set_opacity 0.400000"}},
      {"bar width 130",
       [](ConfigTab& c) { c.bar_width.control.slider->set_value(130); },
       {"set_width_scale 1.300000"}},
      {"UI opacity 50",
       [](ConfigTab& c) { c.ui_opacity.control.slider->set_value(50); },
       {"apply_ui_panels_opacity 0.500000"}},
      {"reset hotkeys",
       [](ConfigTab& c) { c.reset_hotkeys->pressed.emit(); },
       {"reset_all_hotkeys"}},
      {"reposition hotkeys",
       [](ConfigTab& c) { c.reposition_hotkeys->pressed.emit(); },
       {"reset_hotkey_positions"}},
  };
  for (const ControlCase& k : cases) {
    SCOPED_TRACE(k.name);
    SettingsPanel& p = start();
    // The panel is worked while closed, so no entry from opening gets into the comparison. The log
    // must be empty at this point, and the loop does not clear it itself.
    k.act(p.config_tab());
    EXPECT_EQ(log.calls, k.calls);
    // The panel leaves the tree first, then the fixture lets go of it, and one step runs without
    // it before the next case builds a new one. The reference p must not be used after this.
    hud->remove_child(p);
    panel_node.reset();
    screen->step();
  }
}

TEST_F(SettingsPanelTest, TheDebugAidsGoToClickTargetingOnlyWhenItExists) {
  // No targeting node here: the boxes change only their own look and nothing breaks.
  SettingsPanel& p = start();
  p.config_tab().debug_line->set_pressed(true);
  p.config_tab().highlight_sqm->set_pressed(true);
  EXPECT_TRUE(p.config_tab().debug_line->is_pressed());
  // The panel was never opened, so even the call that closes other panels is absent and the log
  // must be completely empty.
  EXPECT_TRUE(log.calls.empty());
}

// The two boxes behave like a radio pair. Unticking the ticked one springs back without calling
// the touchpad, while ticking the other one moves the tick and sets the mode once.
TEST_F(SettingsPanelTest, TheTouchpadPairIsNeverBothUnticked) {
  SettingsPanel& p = start();
  ConfigTab& c = p.config_tab();
  p.toggle();
  // Opening logged the closing of other panels; dropping that entry lets the checks below compare
  // the log exactly.
  log.calls.clear();
  c.floating_touchpad->set_pressed(false);
  EXPECT_TRUE(c.floating_touchpad->is_pressed());
  EXPECT_FALSE(c.fixed_touchpad->is_pressed());
  EXPECT_TRUE(log.calls.empty());
  c.fixed_touchpad->set_pressed(true);
  EXPECT_TRUE(c.fixed_touchpad->is_pressed());
  EXPECT_FALSE(c.floating_touchpad->is_pressed());
  EXPECT_EQ(log.calls, std::vector<std::string>{"set_mode FIXED"});
  c.fixed_touchpad->set_pressed(false);
  EXPECT_TRUE(c.fixed_touchpad->is_pressed());
  // The count is still one, the earlier set_mode FIXED, so the refused untick added nothing.
  EXPECT_EQ(log.calls.size(), 1u);
}

// With start(false) the controls have nothing to act on. Slider, label, box and button must still
// accept input without a component behind them.
TEST_F(SettingsPanelTest, WithoutComponentsTheControlsOnlyChangeTheirLook) {
  SettingsPanel& p = start(false);
  p.toggle();
  ConfigTab& c = p.config_tab();
  c.size.control.slider->set_value(150);
  c.minimap->set_pressed(false);
  c.reset_hotkeys->pressed.emit();
  EXPECT_EQ(c.size.control.label->text(), "Size: 150%");
  // The one entry comes from opening the panel; the slider, the box and the reset button added
  // none.
  EXPECT_EQ(log.calls, std::vector<std::string>{"close_all_ui_panels"});
}

TEST_F(SettingsPanelTest, ButtonOpacityTwentyReachesEveryButtonAndLaterOnes) {
  SettingsPanel& p = start();
  p.toggle();
  p.config_tab().button_opacity.control.slider->set_value(20);
  // The walk starts at the whole scene and not at the panel, because the setting covers buttons
  // elsewhere too. The gear is checked by name afterwards, which also keeps the test from passing
  // if the walk finds no button.
  for (Button* b : buttons_under(*scene))
    EXPECT_FLOAT_EQ(b->modulate().a, 0.2f) << b->name();
  EXPECT_FLOAT_EQ(gear->modulate().a, 0.2f);
  // Rows built afterwards through the factory come with 0.2 too.
  p.friends_tab().on_friend_list_update(
      Dictionary{{"friends", Array{Dictionary{{"name", "bob"}}}}});
  for (Button* b : buttons_under(*p.friends_tab()._friends_list))
    EXPECT_FLOAT_EQ(b->modulate().a, 0.2f) << b->text();
  // Moving this slider saves at once. The file also carries the gear's position although it was
  // never dragged, so a later start finds both.
  std::optional<SettingsPanelConfig> saved = SettingsPanelConfig::load(save_path());
  ASSERT_TRUE(saved);
  EXPECT_FLOAT_EQ(saved->opacidade_botoes, 0.2f);
  EXPECT_FLOAT_EQ(*saved->gear_x, GEAR_RECT.x);
}

// Opacity 0 makes the frame transparent but does not hide it in the sense of visible(), so it must
// keep taking clicks.
TEST_F(SettingsPanelTest, UiOpacityZeroHidesThePanelYetItStillWorks) {
  SettingsPanel& p = start();
  p.toggle();
  p.config_tab().ui_opacity.control.slider->set_value(0);
  EXPECT_EQ(log.calls.back(), "apply_ui_panels_opacity 0.000000");
  // The slider's effect is checked through the log alone; the opacity is then set on the panel
  // directly so that the click below meets a really transparent frame.
  p.set_ui_opacity(0);
  EXPECT_EQ(p.panel()->modulate().a, 0);
  // The Config tab has to be the current one for a real click to land on its box, and the log is
  // cleared after the switch so that only the click counts.
  open_tab("Config");
  log.calls.clear();
  click(*p.config_tab().minimap);
  EXPECT_EQ(log.calls, std::vector<std::string>{"set_minimap_visible false"});
}

// One press, move and release of the gear. travel_x is the total distance in pixels, negative to
// the left, and moves stands both for a changed position and for a written file.
struct GearCase {
  const char* name;
  float travel_x;
  bool toggles;
  bool moves;
};

// The limit itself still counts as a click: the travel has to be more than 4 px to become a drag.
TEST_F(SettingsPanelTest, GearTravelOfFourTogglesAndJustOverFourDragsAndSaves) {
  const GearCase cases[] = {
      {"exactly 4 px is a click", -4.0f, true, false},
      {"4.1 px is a drag", -4.1f, false, true},
  };
  for (const GearCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A file left by the previous case would make the check on exists() pass wrongly and could
    // also give the new panel a stored gear position.
    std::filesystem::remove(save_path());
    // The gear outlives the panel that is replaced in each round, so the move made by one case has
    // to be undone before the next.
    gear->set_position(GEAR_RECT.position());
    SettingsPanel& p = start();
    screen->step();
    // The gear's own input, as the screen hands it over (pointer travel below a pixel too).
    auto send = [&](InputEvent::Kind kind, bool pressed, Vector2 relative) {
      InputEvent e;
      e.kind = kind;
      e.button = 1;
      e.pressed = pressed;
      e.relative = relative;
      gear->gui_event.emit(e);
    };
    send(InputEvent::Kind::MOUSE_BUTTON, true, {});
    // The travel arrives in two equal motions. For 4.1 px the first adds up to 2.05, still under
    // the limit, and the second reaches 4.1 and starts the drag, so the gear ends 2.05 px to the
    // left and not 4.1.
    send(InputEvent::Kind::MOUSE_MOTION, true, {k.travel_x / 2, 0});
    send(InputEvent::Kind::MOUSE_MOTION, true, {k.travel_x / 2, 0});
    send(InputEvent::Kind::MOUSE_BUTTON, false, {});
    EXPECT_EQ(p.is_open(), k.toggles);
    EXPECT_EQ(std::filesystem::exists(save_path()), k.moves);
    // The travel before the threshold is not applied: the crossing motion moves by itself only.
    EXPECT_NEAR(gear->position().x, GEAR_RECT.x + (k.moves ? k.travel_x / 2 : 0), 0.01);
    hud->remove_child(p);
    panel_node.reset();
  }
}

TEST_F(SettingsPanelTest, ADraggedGearStopsAtTheScreenEdgeAndIsSavedThere) {
  SettingsPanel& p = start();
  // Starting 5 px inside the gear's corner puts the press on the gear. The 300 px downwards exceed
  // the 180 px height of the screen, so the clamp must act.
  Vector2 at{GEAR_RECT.x + 5, GEAR_RECT.y + 5};
  screen->drag(at, at + Vector2{200, 300}, 8);
  EXPECT_FALSE(p.is_open());
  // The shared look may widen the gear to fit its text: the edge is screen minus its size.
  Vector2 size = gear->size();
  EXPECT_FLOAT_EQ(gear->position().x, 320 - size.x);
  EXPECT_FLOAT_EQ(gear->position().y, 180 - size.y);
  std::optional<SettingsPanelConfig> saved = SettingsPanelConfig::load(save_path());
  // The optional has to hold a value before its fields are read below.
  ASSERT_TRUE(saved);
  EXPECT_FLOAT_EQ(*saved->gear_x, 320 - size.x);
  EXPECT_FLOAT_EQ(*saved->gear_y, 180 - size.y);
  // A press and release where it now stands toggles the panel and writes nothing new.
  auto written = std::filesystem::last_write_time(save_path());
  click(*gear);
  EXPECT_TRUE(p.is_open());
  EXPECT_EQ(std::filesystem::last_write_time(save_path()), written);
}

// Applying stored values changes the gear's position and the opacity, the same things that cause a
// save when the player changes them. The unchanged write time shows that loading does not write
// them back.
TEST_F(SettingsPanelTest, StartUpAppliesTheSavedFileAndWritesNone) {
  write_file(save_path(), "[geral]\ngear_x = 500.0\ngear_y = 7.0\nopacidade_botoes = 0.35\n"
                          "opacidade_ui = 0.5\n");
  auto before = std::filesystem::last_write_time(save_path());
  SettingsPanel& p = start();
  // Off the screen, as stored: only the next drag clamps it.
  EXPECT_FLOAT_EQ(gear->position().x, 500);
  EXPECT_FLOAT_EQ(gear->position().y, 7);
  EXPECT_FLOAT_EQ(p._opacidade_botoes, 0.35f);
  // The gear is not under the panel's frame, so it is checked apart from the loop below.
  EXPECT_FLOAT_EQ(gear->modulate().a, 0.35f);
  for (Button* b : buttons_under(*p.panel()))
    EXPECT_FLOAT_EQ(b->modulate().a, 0.35f) << b->text();
  EXPECT_EQ(std::filesystem::last_write_time(save_path()), before);
}

TEST_F(SettingsPanelTest, WithNoFileStartUpAndOpeningWriteNothing) {
  SettingsPanel& p = start();
  p.toggle();
  p.toggle();
  // A few frames pass before the check, so a save put off to a later frame would be noticed too.
  screen->step_frames(3);
  EXPECT_FALSE(std::filesystem::exists(save_path()));
  EXPECT_FLOAT_EQ(gear->position().x, GEAR_RECT.x);
}

// A slightly negative gear position and a UI opacity of exactly 0 are both valid and must come
// back unchanged.
TEST(SettingsPanelConfigTest, RoundTripsEveryKey) {
  TempStore store;
  std::filesystem::path path = store.dir() / "settings_panel.cfg";
  SettingsPanelConfig c;
  c.gear_x = 12.5f;
  c.gear_y = -3.0f;
  c.opacidade_botoes = 0.45f;
  c.opacidade_ui = 0.0f;
  ASSERT_TRUE(c.save(path));
  std::optional<SettingsPanelConfig> back = SettingsPanelConfig::load(path);
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(*back->gear_x, 12.5f);
  EXPECT_FLOAT_EQ(*back->gear_y, -3.0f);
  EXPECT_FLOAT_EQ(back->opacidade_botoes, 0.45f);
  EXPECT_FLOAT_EQ(back->opacidade_ui, 0.0f);
  // Saving a config without a gear position over the earlier file must leave no gear_x behind: the
  // save replaces the old content and does not merge with it.
  SettingsPanelConfig no_gear;
  ASSERT_TRUE(no_gear.save(path));
  back = SettingsPanelConfig::load(path);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->gear_x.has_value());
}

// One file text and what loading must make of it. The last three fields matter only when loads is
// true.
struct HostileCase {
  const char* name;
  const char* text;
  bool loads;
  float buttons;
  float ui;
  bool gear_kept;
};

TEST(SettingsPanelConfigTest, HostileValuesClampOrDefault) {
  // Button opacity is held between 0.2 and 1, UI opacity between 0 and 1: -3 becomes 0.2 and 0,
  // while 7 and 2 become 1. A nan, a text or an absent key gives the default 1 instead of the
  // nearest bound. A gear at 1e9 is dropped, not clamped, and 40 is kept. Text that does not parse
  // yields no config at all.
  const HostileCase cases[] = {
      {"opacity 0", "[geral]\nopacidade_botoes = 0.0\nopacidade_ui = 0.0\n", true, 0.2f, 0.0f,
       false},
      {"negative", "[geral]\nopacidade_botoes = -3.0\nopacidade_ui = -3.0\n", true, 0.2f, 0.0f,
       false},
      {"above one", "[geral]\nopacidade_botoes = 7.0\nopacidade_ui = 2.0\n", true, 1.0f, 1.0f,
       false},
      {"nan", "[geral]\nopacidade_botoes = nan\nopacidade_ui = nan\n", true, 1.0f, 1.0f, false},
      {"text", "[geral]\nopacidade_botoes = \"x\"\ngear_x = \"left\"\n", true, 1.0f, 1.0f, false},
      {"gear at 1e9", "[geral]\ngear_x = 1000000000.0\ngear_y = 5.0\n", true, 1.0f, 1.0f, false},
      {"gear on screen", "[geral]\ngear_x = 40.0\ngear_y = 5.0\n", true, 1.0f, 1.0f, true},
      {"not a settings file", "opacidade_botoes = = 0.1\n", false, 1.0f, 1.0f, false},
  };
  for (const HostileCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case has its own store, so no file from an earlier case can be loaded.
    TempStore store;
    std::filesystem::path path = store.dir() / "settings_panel.cfg";
    write_file(path, k.text);
    std::optional<SettingsPanelConfig> c = SettingsPanelConfig::load(path);
    ASSERT_EQ(c.has_value(), k.loads);
    if (!c)
      continue;
    EXPECT_FLOAT_EQ(c->opacidade_botoes, k.buttons);
    EXPECT_FLOAT_EQ(c->opacidade_ui, k.ui);
    EXPECT_EQ(c->gear_x.has_value(), k.gear_kept);
  }
}

} // namespace
} // namespace kasdor
