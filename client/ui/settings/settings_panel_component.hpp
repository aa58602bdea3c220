#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "client/player/player_scene.hpp"
#include "client/ui/settings/settings_ports.hpp"

namespace kasdor {

class PlayerHud;
class SettingsPanel;

// Builds the settings panel into the player scene's HUD: on the top interface layer, with the
// scene's gear button, click targeting, stats mirror and the HUD's panel rules, and hands it to
// the HUD as its settings panel (so closing and the panel opacity reach it). Comes after the
// PlayerHud among the scene's components.
class SettingsPanelComponent : public PlayerSceneComponent {
public:
  // How the panel reaches the pieces other features build; one left empty counts as missing.
  // The game's are SettingsAdapters::game().
  struct Adapters {
    std::function<std::shared_ptr<SettingsHotkeyBarPort>(PlayerScene&)> hotkey_bar;
    std::function<std::shared_ptr<SettingsTouchpadPort>(std::weak_ptr<PlayerHud>)> touch_joystick;
    std::function<std::shared_ptr<SettingsMinimapPort>(std::weak_ptr<PlayerHud>)> minimap;
    std::function<std::shared_ptr<SettingsChatPort>(std::weak_ptr<PlayerHud>)> chat_panel;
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
