#pragma once

#include <filesystem>
#include <memory>

#include "client/player/player_scene.hpp"

namespace kasdor {

class SettingsPanel;

// Builds the settings panel into the player scene's HUD: on the top interface layer, with the
// scene's gear button, click targeting, stats mirror and the HUD's panel rules, and hands it to
// the HUD as its settings panel (so closing and the panel opacity reach it). Comes after the
// PlayerHud among the scene's components.
class SettingsPanelComponent : public PlayerSceneComponent {
public:
  struct Options {
    // By default NetworkSession::instance().
    NetworkSession* session = nullptr;
    // Empty: the client's data folder.
    std::filesystem::path save_path;
  };

  SettingsPanelComponent();
  explicit SettingsPanelComponent(Options options);

  void on_start_up(PlayerScene& scene, Step step, NetworkClient* client) override;

  SettingsPanel* panel() const { return _panel; }

private:
  Options _options;
  SettingsPanel* _panel = nullptr;
};

// The game's settings panel component, for the scene's list of components (after the HUD).
std::shared_ptr<PlayerSceneComponent> make_settings_panel_component();

} // namespace kasdor
