/*
 * Creates two offer rows, a message line and a close button in one box, wrapping the offer labels
 * so that long text runs onto further lines.
 */
#include "client/ui/npc/quest_panel.hpp"

namespace kasdor {

QuestPanel::QuestPanel() : NpcPanelView("QuestPanel") {
  quest1_label = &add_label(box(), "Quest1Label");
  quest1_button = &add_button(box(), "Quest1Button", "Accept");
  quest2_label = &add_label(box(), "Quest2Label");
  quest2_button = &add_button(box(), "Quest2Button", "Accept");
  for (Label* l : {quest1_label, quest2_label})
    l->set_wrap(Label::Wrap::WORD_SMART);
  message_label = &add_message(box(), "MessageLabel");
  close_button = &add_button(box(), "CloseButton", "Close");
}

} // namespace kasdor
