#pragma once

#include "client/ui/npc/npc_panel_view.hpp"

namespace kasdor {

// The vocation master's panel: the current vocation, one button per vocation, a message line
// and Close.
class VocationPanel : public NpcPanelView {
public:
  VocationPanel();

  Label* current_vocation_label = nullptr;
  Button* knight_button = nullptr;
  Button* paladin_button = nullptr;
  Button* druid_button = nullptr;
  Button* sorcerer_button = nullptr;
  Label* message_label = nullptr;
  Button* close_button = nullptr;
};

} // namespace kasdor
