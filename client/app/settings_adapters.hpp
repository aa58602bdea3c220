#pragma once

#include <memory>

#include "client/ui/settings/settings_panel_component.hpp"
#include "client/ui/settings/settings_ports.hpp"

namespace kasdor {

class PlayerHud;
class PlayerScene;

// The settings panel's view of the HUD pieces the player scene builds in other features. Each
// adapter finds its piece through the HUD at every use, so the order in which the pieces are
// built does not matter, and a piece not built (or gone) counts as missing.
class SettingsAdapters {
public:
  static std::shared_ptr<SettingsTouchpadPort> touch_joystick(std::weak_ptr<PlayerHud> hud);
  static std::shared_ptr<SettingsMinimapPort> minimap(std::weak_ptr<PlayerHud> hud);
  static std::shared_ptr<SettingsChatPort> chat_panel(std::weak_ptr<PlayerHud> hud);
  // The scene's spell hotkey bar.
  static std::shared_ptr<SettingsHotkeyBarPort> hotkey_bar(PlayerScene& scene);
  // All four, for the settings panel component.
  static SettingsPanelComponent::Adapters game();
};

// The game's settings panel component, for the scene's list of components (after the HUD).
std::shared_ptr<PlayerSceneComponent> make_settings_panel_component();

} // namespace kasdor
