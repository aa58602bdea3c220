/*
 * Stacks the bank panel's controls in the shared column, top to bottom in the order they are
 * added; the texts and press handlers are supplied by its user.
 */
#include "client/ui/npc/bank_panel.hpp"

namespace kasdor {

BankPanel::BankPanel() : NpcPanelView("BankPanel") {
  gold_label = &add_label(box(), "GoldLabel");
  gold_label->set_font_color(GOLD);
  bank_gold_label = &add_label(box(), "BankGoldLabel");
  bank_gold_label->set_font_color(GOLD);
  amount_input = &add_field(box(), "AmountInput", "Amount");
  message_label = &add_message(box(), "MessageLabel");
  HBox& deposit = add_row("DepositRow");
  deposit_button = &add_button(deposit, "DepositButton", "Deposit");
  deposit_all_button = &add_button(deposit, "DepositAllButton", "Deposit All");
  HBox& withdraw = add_row("WithdrawRow");
  withdraw_button = &add_button(withdraw, "WithdrawButton", "Withdraw");
  withdraw_all_button = &add_button(withdraw, "WithdrawAllButton", "Withdraw All");
  // Both buttons of a row get the same flags, so they split its width between them instead of
  // keeping to the width of their captions.
  for (Button* b : {deposit_button, deposit_all_button, withdraw_button, withdraw_all_button})
    b->set_size_flags_horizontal(FILL | EXPAND);
  close_button = &add_button(box(), "CloseButton", "Close");
}

} // namespace kasdor
