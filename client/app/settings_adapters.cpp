/*
 * Lets the settings panel work on the joystick, minimap, chat and hotkey bar of a player scene
 * through small port objects. Each adapter keeps the scene and its lifetime token rather than the
 * widget, and looks the widget up again on every call, so a widget that is replaced or freed is
 * noticed. The panel's options carry only the functions that make the adapters; an adapter is made
 * once there is a scene to give it.
 */
#include "client/app/settings_adapters.hpp"

#include "client/ui/hotkeys/spell_hotkey_bar.hpp"
#include "client/ui/panels/hud_controls_component.hpp"
#include "client/ui/panels/minimap.hpp"
#include "client/ui/panels/touch_joystick.hpp"
#include "client/ui/social/chat_window_panel.hpp"
#include "client/ui/social/social_panels_component.hpp"

namespace kasdor {

namespace {

// A piece of the scene that one of its components built, while both are there.
class ScenePiece {
public:
  // The token is taken together with the pointer, because the pointer alone cannot tell whether
  // the scene still exists.
  explicit ScenePiece(PlayerScene& scene) : _scene(&scene), _scene_life(scene.lifetime()) {}

  // The getter passed in also names the component to search for: &HudControlsComponent::minimap
  // looks for a HudControlsComponent and calls minimap() on it. The result is null when the scene,
  // the component or the piece is gone, and is meant for immediate use, not for keeping.
  template <typename Component, typename T> T* find(T* (Component::*piece)() const) const {
    // Must come first, since the next step reads through the scene pointer.
    if (_scene_life.expired())
      return nullptr;
    auto* component = _scene->find_component<Component>();
    T* n = component ? (component->*piece)() : nullptr;
    // A node queued for deletion still exists but is about to go, so it counts as gone already.
    if (!n || n->is_freed() || n->is_queued_for_deletion())
      return nullptr;
    return n;
  }

private:
  PlayerScene* _scene;
  LifetimeToken _scene_life;
};

// Every method except alive() uses the joystick without a null check, so callers must see alive()
// return true first. The same rule holds for the minimap and chat adapters.
class JoystickAdapter : public SettingsTouchpadPort {
public:
  explicit JoystickAdapter(PlayerScene& scene) : _scene(scene) {}
  bool alive() const override { return j() != nullptr; }
  bool fixed_mode() const override { return j()->get_mode() == TouchJoystick::Mode::FIXED; }
  void set_fixed_mode(bool fixed) override {
    // The port knows only fixed or not, so anything that is not fixed becomes FLOATING.
    j()->set_mode(fixed ? TouchJoystick::Mode::FIXED : TouchJoystick::Mode::FLOATING);
  }
  float get_size_factor() const override { return j()->get_size_factor(); }
  void set_size_factor(float v) override { j()->set_size_factor(v); }
  float get_sensitivity() const override { return j()->get_sensitivity(); }
  void set_sensitivity(float v) override { j()->set_sensitivity(v); }
  std::int64_t get_hold_time_ms() const override { return j()->get_hold_time_ms(); }
  void set_hold_time_ms(std::int64_t v) override { j()->set_hold_time_ms(v); }
  float get_opacity() const override { return j()->get_opacity(); }
  void set_opacity(float v) override { j()->set_opacity(v); }

private:
  TouchJoystick* j() const { return _scene.find(&HudControlsComponent::touch_joystick); }
  ScenePiece _scene;
};

class MinimapAdapter : public SettingsMinimapPort {
public:
  explicit MinimapAdapter(PlayerScene& scene) : _scene(scene) {}
  bool alive() const override { return m() != nullptr; }
  bool visible() const override { return m()->visible(); }
  void set_minimap_visible(bool v) override { m()->set_minimap_visible(v); }
  bool is_showing_enemies() const override { return m()->is_showing_enemies(); }
  void set_show_enemies(bool v) override { m()->set_show_enemies(v); }

private:
  Minimap* m() const { return _scene.find(&HudControlsComponent::minimap); }
  ScenePiece _scene;
};

class ChatAdapter : public SettingsChatPort {
public:
  explicit ChatAdapter(PlayerScene& scene) : _scene(scene) {}
  bool alive() const override { return c() != nullptr; }
  void open_private_tab(const std::string& name, bool focus) override {
    c()->open_private_tab(name, focus);
  }

private:
  ChatWindowPanel* c() const { return _scene.find(&SocialPanelsComponent::chat_panel); }
  ScenePiece _scene;
};

// Takes the bar from the scene's own spell_hotkey_bar field instead of asking a component, and so
// repeats the lifetime checks of ScenePiece. Apart from alive() and key_display_name(), its
// methods need a living bar.
class HotkeyBarAdapter : public SettingsHotkeyBarPort {
public:
  explicit HotkeyBarAdapter(PlayerScene& scene) : _scene(&scene), _scene_life(scene.lifetime()) {}
  bool alive() const override { return b() != nullptr; }
  bool auto_target_spells() const override { return b()->auto_target_spells; }
  void set_auto_target_spells(bool v) override { b()->auto_target_spells = v; }
  void save_config() override { b()->save_config(); }
  float get_width_scale() const override { return static_cast<float>(b()->get_width_scale()); }
  void set_width_scale(float v) override { b()->set_width_scale(v); }
  void reset_all_hotkeys() override { b()->reset_all_hotkeys(); }
  void reset_hotkey_positions() override { b()->reset_hotkey_positions(); }
  // Returns copies of name and key code, so the rows stay valid after the bar changes or goes
  // away. A row's place in the list is the slot's place in the bar.
  std::vector<SettingsHotkeyRow> slots() const override {
    std::vector<SettingsHotkeyRow> out;
    for (const HotkeySlot& s : b()->slots())
      out.push_back({s.name, s.keycode});
    return out;
  }
  // Needs no bar, so it also works when alive() is false.
  std::string key_display_name(std::int64_t keycode) const override {
    return SpellHotkeyBar::key_text(keycode);
  }
  void abrir_configuracao_slot(int i) override { b()->abrir_configuracao_slot(i); }

private:
  // Null once the scene has ended, or when its bar is unset, freed or queued for deletion.
  SpellHotkeyBar* b() const {
    if (_scene_life.expired())
      return nullptr;
    SpellHotkeyBar* bar = _scene->spell_hotkey_bar;
    return bar && !bar->is_freed() && !bar->is_queued_for_deletion() ? bar : nullptr;
  }
  PlayerScene* _scene;
  LifetimeToken _scene_life;
};

} // namespace

std::shared_ptr<SettingsChatPort> SettingsAdapters::chat_panel(PlayerScene& scene) {
  return std::make_shared<ChatAdapter>(scene);
}

std::shared_ptr<SettingsHotkeyBarPort> SettingsAdapters::hotkey_bar(PlayerScene& scene) {
  return std::make_shared<HotkeyBarAdapter>(scene);
}

std::shared_ptr<SettingsTouchpadPort> SettingsAdapters::touch_joystick(PlayerScene& scene) {
  return std::make_shared<JoystickAdapter>(scene);
}

std::shared_ptr<SettingsMinimapPort> SettingsAdapters::minimap(PlayerScene& scene) {
  return std::make_shared<MinimapAdapter>(scene);
}

SettingsPanelComponent::Adapters SettingsAdapters::game() {
  // Filled by position, so the order here must match the order of the fields in Adapters.
  return {&SettingsAdapters::hotkey_bar, &SettingsAdapters::touch_joystick,
          &SettingsAdapters::minimap, &SettingsAdapters::chat_panel};
}

// Holds no scene, so the same options can be copied into the settings component of every new
// player scene.
SettingsPanelComponent::Options SettingsAdapters::game_options() {
  SettingsPanelComponent::Options options;
  options.adapters = game();
  return options;
}

} // namespace kasdor
