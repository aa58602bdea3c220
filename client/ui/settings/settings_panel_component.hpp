#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "client/player/player_scene.hpp"
#include "client/ui/settings/settings_ports.hpp"

namespace kasdor {

class SettingsPanel;

// Builds the settings panel into the player scene's HUD: on the top interface layer, with the
// scene's gear button, click targeting, stats mirror and the scene's panel rules, and adds it to
// the scene's closable panels. Comes after the PlayerHudComponent among the scene's components.
class SettingsPanelComponent : public PlayerSceneComponent {
public:
  // How the panel reaches the pieces other features build; one left empty counts as missing.
  // The game's are SettingsAdapters::game().
  struct Adapters {
    std::function<std::shared_ptr<SettingsHotkeyBarPort>(PlayerScene&)> hotkey_bar;
    std::function<std::shared_ptr<SettingsTouchpadPort>(PlayerScene&)> touch_joystick;
    std::function<std::shared_ptr<SettingsMinimapPort>(PlayerScene&)> minimap;
    std::function<std::shared_ptr<SettingsChatPort>(PlayerScene&)> chat_panel;
  };

  struct Options {
    // By default NetworkSession::instance().
    NetworkSession* session = nullptr;
    // Empty: the client's data folder.
    std::filesystem::path save_path;
    Adapters adapters;
  };

  SettingsPanelComponent();
  explicit SettingsPanelComponent(Options options);

  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;

  SettingsPanel* panel() const { return _panel; }

private:
  Options _options;
  SettingsPanel* _panel = nullptr;
};

} // namespace kasdor
