#pragma once

#include <memory>

#include "client/ui/settings/settings_panel_component.hpp"
#include "client/ui/settings/settings_ports.hpp"

namespace kasdor {

class PlayerScene;

// The settings panel's view of the HUD pieces the player scene builds in other features. Each
// adapter finds its piece among the scene's components at every use, so the order in which the
// pieces are built does not matter, and a piece not built (or gone) counts as missing.
class SettingsAdapters {
public:
  static std::shared_ptr<SettingsTouchpadPort> touch_joystick(PlayerScene& scene);
  static std::shared_ptr<SettingsMinimapPort> minimap(PlayerScene& scene);
  static std::shared_ptr<SettingsChatPort> chat_panel(PlayerScene& scene);
  // The scene's spell hotkey bar.
  static std::shared_ptr<SettingsHotkeyBarPort> hotkey_bar(PlayerScene& scene);
  // All four, for the settings panel component.
  static SettingsPanelComponent::Adapters game();
  // The game's settings panel component: its default files and all four adapters.
  static SettingsPanelComponent::Options game_options();
};

} // namespace kasdor
