/*
 * Supplies the base class for tests that need a settings panel without the real game around it.
 * SetUp() builds the screen, scene, gear and link; start() then builds the panel, hands it the
 * fakes and clears all that was recorded while starting. From there a test acts through signals,
 * clicks or the tabs, and checks the effect in the sent requests or in the shared call log.
 * TearDown() releases the panel and scene before the session, to which the panel was given a plain
 * pointer.
 */
#pragma once

// The settings panel on a headless screen: a scene with a HUD layer, the gear button, a link
// over a scripted transport whose sent requests the test reads back, a session naming the
// character, fakes for the joystick, minimap, hotkey bar and chat window that record each
// call, and a temporary data folder for the panel's file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "client/network/network_session.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/settings/config_tab.hpp"
#include "client/ui/settings/friends_tab.hpp"
#include "client/ui/settings/guild_tab.hpp"
#include "client/ui/settings/hotkeys_tab.hpp"
#include "client/ui/settings/hunt_helper_tab.hpp"
#include "client/ui/settings/outfit_tab.hpp"
#include "client/ui/settings/rankings_tab.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "client/ui/settings/settings_ports.hpp"
#include "client/ui/settings/shop_tab.hpp"
#include "engine/button.hpp"
#include "engine/screen.hpp"
#include "engine/sprite_frames.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor::testing {

// One log serves all fakes and the panel's callbacks, so a test can check the order of calls
// across different collaborators.
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string c) { calls.push_back(std::move(c)); }
};

// Each setter stores its value and then logs it, so the panel can read back what it wrote. Reads
// leave no entry.
class FakeTouchpad : public SettingsTouchpadPort {
public:
  explicit FakeTouchpad(CallLog& log) : _log(log) {}
  // Unlike the other fakes, this one can be declared gone by setting live to false.
  bool alive() const override { return live; }
  bool fixed_mode() const override { return fixed; }
  void set_fixed_mode(bool f) override {
    fixed = f;
    _log.add(f ? "set_mode FIXED" : "set_mode FLOATING");
  }
  float get_size_factor() const override { return size; }
  void set_size_factor(float v) override {
    size = v;
    // std::to_string writes floats with six decimals, so 1.25 is logged as "set_size_factor
    // 1.250000". Expected texts need the same form.
    _log.add("set_size_factor " + std::to_string(v));
  }
  float get_sensitivity() const override { return sensitivity; }
  void set_sensitivity(float v) override {
    sensitivity = v;
    _log.add("set_sensitivity " + std::to_string(v));
  }
  std::int64_t get_hold_time_ms() const override { return hold_ms; }
  void set_hold_time_ms(std::int64_t v) override {
    hold_ms = v;
    _log.add("set_hold_time_ms " + std::to_string(v));
  }
  float get_opacity() const override { return opacity; }
  void set_opacity(float v) override {
    opacity = v;
    _log.add("set_opacity " + std::to_string(v));
  }
  bool live = true;
  bool fixed = false;
  float size = 1.0f, sensitivity = 1.0f, opacity = 1.0f;
  std::int64_t hold_ms = 180;

private:
  CallLog& _log;
};

class FakeMinimap : public SettingsMinimapPort {
public:
  explicit FakeMinimap(CallLog& log) : _log(log) {}
  bool alive() const override { return true; }
  bool visible() const override { return shown; }
  void set_minimap_visible(bool v) override {
    shown = v;
    // The value is spelled out as a word because std::to_string would turn a bool into 1 or 0.
    _log.add(std::string("set_minimap_visible ") + (v ? "true" : "false"));
  }
  bool is_showing_enemies() const override { return enemies; }
  void set_show_enemies(bool v) override {
    enemies = v;
    _log.add(std::string("set_show_enemies ") + (v ? "true" : "false"));
  }
  bool shown = true, enemies = true;

private:
  CallLog& _log;
};

class FakeHotkeyBar : public SettingsHotkeyBarPort {
public:
  // Starts with ten blank rows, the same number a reset puts back.
  explicit FakeHotkeyBar(CallLog& log) : rows(10), _log(log) {}
  bool alive() const override { return true; }
  bool auto_target_spells() const override { return auto_target; }
  void set_auto_target_spells(bool v) override {
    auto_target = v;
    _log.add(std::string("auto_target_spells ") + (v ? "true" : "false"));
  }
  // Nothing is written; the entry shows that a save was asked for and where it fell among the
  // other calls.
  void save_config() override { _log.add("save_config"); }
  float get_width_scale() const override { return width; }
  void set_width_scale(float v) override {
    width = v;
    _log.add("set_width_scale " + std::to_string(v));
  }
  void reset_all_hotkeys() override {
    rows.assign(10, {});
    _log.add("reset_all_hotkeys");
  }
  void reset_hotkey_positions() override { _log.add("reset_hotkey_positions"); }
  // Returns a copy, so a caller's list does not follow later changes to the rows.
  std::vector<SettingsHotkeyRow> slots() const override { return rows; }
  std::string key_display_name(std::int64_t keycode) const override {
    // One code has a readable name and others become "K" plus the number, so 65 gives "K65".
    return keycode == 1073741882 ? "F1" : "K" + std::to_string(keycode);
  }
  void abrir_configuracao_slot(int i) override {
    _log.add("abrir_configuracao_slot " + std::to_string(i));
  }
  bool auto_target = false;
  float width = 1.0f;
  std::vector<SettingsHotkeyRow> rows;

private:
  CallLog& _log;
};

class FakeChat : public SettingsChatPort {
public:
  explicit FakeChat(CallLog& log) : _log(log) {}
  bool alive() const override { return true; }
  void open_private_tab(const std::string& name, bool focus) override {
    // The focus flag is logged after the name, as in "open_private_tab Bob true".
    _log.add("open_private_tab " + name + (focus ? " true" : " false"));
  }

private:
  CallLog& _log;
};

class SettingsPanelTest : public ::testing::Test {
protected:
  // Fits the default 320 by 180 screen, with its middle at (210, 10).
  static constexpr Rect2 GEAR_RECT{200, 4, 20, 12};

  void SetUp() override { make_screen(320, 180); }

  void make_screen(int w, int h) {
    // The opacity is global to the process, so it is reset here and again in TearDown() to keep
    // one test from fading the next.
    ButtonThemeUtils::set_global_opacity(1.0f);
    Screen::Options o;
    o.pixel_width = w;
    o.pixel_height = h;
    o.assets_dir = std::string(KASDOR_SOURCE_DIR) + "/assets";
    screen = Screen::create(o);
    ASSERT_NE(screen, nullptr);
    SpriteFrames::set_assets_dir(o.assets_dir);
    scene = std::make_shared<Node>("Scene");
    screen->change_scene(scene);
    hud = &scene->add<Layer>(20, "Hud");
    auto g = std::make_shared<Button>("Settings", "GearButton");
    g->set_rect(GEAR_RECT);
    // The plain pointer stays good as long as the HUD layer, which shares ownership of the button,
    // is alive.
    gear = g.get();
    hud->add_child(g);

    client = connected_fake_link(net);
    session = std::make_shared<NetworkSession>();
    // This is the own name, the one the Hunt Helper leaves out of its targets.
    session->selected_character_name = "Aria";
  }

  void TearDown() override {
    panel_node.reset();
    scene.reset();
    screen.reset();
    client.reset();
    session.reset();
    ButtonThemeUtils::set_global_opacity(1.0f);
  }

  std::filesystem::path save_path() const { return store.dir() / "settings_panel.cfg"; }

  // Builds the panel with every collaborator (unless told otherwise) and runs its first frame.
  SettingsPanel& start(bool with_components = true) {
    // Passing false leaves the joystick, minimap, hotkey bar and chat unset, for testing a panel
    // that has to manage without them. The gear and both callbacks are supplied either way.
    SettingsPanel::Options o;
    o.client = client;
    o.session = session.get();
    o.save_path = save_path();
    panel_node = std::make_shared<SettingsPanel>(o);
    // The collaborators are filled in before the panel joins the scene, so its first frame already
    // finds them.
    SettingsPanel::Collaborators& c = panel_node->collaborators;
    c.gear_button = gear->shared();
    if (with_components) {
      c.touch_joystick = touchpad;
      c.minimap = minimap;
      c.hotkey_bar = bar;
      c.chat_panel = chat;
    }
    c.close_all_ui_panels = [this] { log.add("close_all_ui_panels"); };
    c.apply_ui_panels_opacity = [this](float a) {
      log.add("apply_ui_panels_opacity " + std::to_string(a));
    };
    hud->add_child(panel_node);
    // The frame has to come before the two clears, so that requests and calls made while starting
    // are wiped as well.
    screen->step();
    wire().sent.clear();
    log.calls.clear();
    return *panel_node;
  }

  FakeWire& wire() { return net.last(); }
  std::vector<std::string> sent_types() const { return net.wires.back()->sent_types(); }
  std::vector<Dictionary> sent_of(const std::string& type) const {
    return net.wires.back()->sent_payloads(type);
  }
  // A press and release in the middle of a control.
  void click(Control& c) {
    // A frame runs first so that the rectangle reflects the latest layout.
    screen->step();
    Rect2 r = c.global_rect();
    screen->click({r.x + r.w / 2, r.y + r.h / 2});
  }
  void open_tab(const char* title) {
    TabContainer& t = *panel_node->tabs();
    // A title that matches no tab leaves the current one showing, without a failure.
    for (int i = 0; i < t.tab_count(); ++i)
      if (t.tab_title(i) == title)
        t.set_current_tab(i);
    screen->step();
  }
  void open() {
    // The check keeps a second open() from closing the panel, as toggle() works both ways.
    if (!panel_node->is_open())
      panel_node->toggle();
    screen->step();
  }

  FakeNetwork net;
  TempStore store;
  // Must stay declared before the fakes: they take a reference to it when they are built, and
  // members are destroyed in reverse order, so the log outlives them.
  CallLog log;
  std::shared_ptr<FakeTouchpad> touchpad = std::make_shared<FakeTouchpad>(log);
  std::shared_ptr<FakeMinimap> minimap = std::make_shared<FakeMinimap>(log);
  std::shared_ptr<FakeHotkeyBar> bar = std::make_shared<FakeHotkeyBar>(log);
  std::shared_ptr<FakeChat> chat = std::make_shared<FakeChat>(log);
  std::unique_ptr<Screen> screen;
  std::shared_ptr<Node> scene;
  // Set by make_screen() and owned by the scene, like the gear below; neither may be used once
  // TearDown() has released the scene.
  Layer* hud = nullptr;
  Button* gear = nullptr;
  std::shared_ptr<NetworkClient> client;
  std::shared_ptr<NetworkSession> session;
  std::shared_ptr<SettingsPanel> panel_node;
};

} // namespace kasdor::testing
