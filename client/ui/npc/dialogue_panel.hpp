#pragma once

#include "client/ui/npc/npc_panel_view.hpp"
#include "engine/rich_text.hpp"

namespace kasdor {

// The dialogue panel: the NPC's name, its lines (rich text), the topic buttons (mission, help,
// bye), Close, and the mission's accept and reward buttons.
class DialoguePanel : public NpcPanelView {
public:
  DialoguePanel();

  Label* name_label = nullptr;
  RichText* text_label = nullptr;
  Button* mission_button = nullptr;
  Button* help_button = nullptr;
  Button* bye_button = nullptr;
  Button* close_button = nullptr;
  Button* accept_button = nullptr;
  Button* reward_button = nullptr;

  // Lines that come from the server are shown exactly as sent, never read as markup.
  void set_text(const std::string& plain);
  std::string text() const { return text_label->plain_text(); }
};

} // namespace kasdor
