#pragma once

#include <memory>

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
};

} // namespace kasdor
