#pragma once

#include "client/ui/npc/npc_panel_view.hpp"

namespace kasdor {

// The quest giver's panel: two offer rows (a label and its action button), a message line and
// Close.
class QuestPanel : public NpcPanelView {
public:
  QuestPanel();

  Label* quest1_label = nullptr;
  Button* quest1_button = nullptr;
  Label* quest2_label = nullptr;
  Button* quest2_button = nullptr;
  Label* message_label = nullptr;
  Button* close_button = nullptr;
};

} // namespace kasdor
