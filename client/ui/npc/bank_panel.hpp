#pragma once

#include "client/ui/npc/npc_panel_view.hpp"

namespace kasdor {

// The banker's panel: gold in hand and in the bank, an amount field, a message line, deposit and
// withdraw rows (each with its "all" button) and Close.
class BankPanel : public NpcPanelView {
public:
  BankPanel();

  Label* gold_label = nullptr;
  Label* bank_gold_label = nullptr;
  TextField* amount_input = nullptr;
  Label* message_label = nullptr;
  Button* deposit_button = nullptr;
  Button* deposit_all_button = nullptr;
  Button* withdraw_button = nullptr;
  Button* withdraw_all_button = nullptr;
  Button* close_button = nullptr;
};

} // namespace kasdor
