/*
 * Creates the hours field, buy button, message line and close button in one box, in that order.
 */
#include "client/ui/npc/training_panel.hpp"

namespace kasdor {

TrainingPanel::TrainingPanel() : NpcPanelView("TrainingPanel") {
  hours_input = &add_field(box(), "HoursInput", "Hours");
  buy_button = &add_button(box(), "BuyButton", "Buy");
  message_label = &add_message(box(), "MessageLabel");
  close_button = &add_button(box(), "CloseButton", "Close");
}

} // namespace kasdor
