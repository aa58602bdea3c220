#pragma once

#include <string>

#include "client/ui/settings/settings_ports.hpp"
#include "engine/panel.hpp"

namespace kasdor {

class SettingsPanel;

// The Hotkeys tab: one row per slot of the spell hotkey bar with what it holds and its key, and
// "Edit", which hides the panel and opens that slot's dialog.
class HotkeysTab {
public:
  HotkeysTab(SettingsPanel& panel, VBox& page);

  void _refresh_hotkeys_tab();
  // "%d. %s%s": the number from 1, the name or "Empty", then " (key)" when a key is bound.
  static std::string row_text(int index, const SettingsHotkeyRow& slot,
                              const std::string& key_name);

  VBox* list = nullptr;

private:
  SettingsPanel& _panel;
};

} // namespace kasdor
