/*
 * Stacks the dialogue's name, text and buttons in the shared column; which buttons show is decided
 * by its user.
 */
#include "client/ui/npc/dialogue_panel.hpp"

namespace kasdor {

DialoguePanel::DialoguePanel() : NpcPanelView("DialoguePanel") {
  name_label = &add_label(box(), "NameLabel");
  name_label->set_font_color(GOLD);
  name_label->set_font_size(TEXT_SIZE + 1);
  text_label = &box().add<RichText>("TextLabel");
  text_label->set_font_size(TEXT_SIZE);
  text_label->set_default_color(TEXT_COLOR);
  // Keeps room for the text while it is empty, so the buttons below don't move up.
  text_label->set_custom_minimum_size({0, 24});
  mission_button = &add_button(box(), "MissionButton", "Mission");
  help_button = &add_button(box(), "HelpButton", "Help");
  bye_button = &add_button(box(), "ByeButton", "Bye");
  close_button = &add_button(box(), "CloseButton", "Close");
  accept_button = &add_button(box(), "AcceptButton", "Accept Mission");
  reward_button = &add_button(box(), "RewardButton", "Collect Reward");
}

void DialoguePanel::set_text(const std::string& plain) {
  // add_text appends, so the former lines must go first.
  text_label->clear();
  text_label->add_text(plain);
}

} // namespace kasdor
