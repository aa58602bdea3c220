#pragma once

#include <vector>

#include "engine/button.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class SettingsPanel;

// The Shop tab: one button per coin package; the status line shows each purchase result, also
// one that arrives unasked when the outside web shop credits a purchase.
class ShopTab {
public:
  static constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};
  static constexpr Color RED{1.0f, 0.4f, 0.4f, 1};
  static constexpr Color NOTICE{1, 1, 0.55f, 1};

  ShopTab(SettingsPanel& panel, VBox& page);

  void on_shop_purchase_result(const Dictionary& payload);

  std::vector<Button*> package_buttons;
  Label* status = nullptr;

private:
  SettingsPanel& _panel;
};

} // namespace kasdor
