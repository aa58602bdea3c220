#pragma once

#include "client/ui/npc/npc_panel_view.hpp"

namespace kasdor {

// The training shop's panel: an hours field, Buy, a message line and Close.
class TrainingPanel : public NpcPanelView {
public:
  TrainingPanel();

  TextField* hours_input = nullptr;
  Button* buy_button = nullptr;
  Label* message_label = nullptr;
  Button* close_button = nullptr;
};

} // namespace kasdor
