/*
 * Fills the Shop page with its texts, package buttons and status line, sends a purchase request
 * when a button is pressed and shows the outcome when the result arrives. Request and result are
 * not matched: the status line simply shows the latest result.
 */
#include "client/ui/settings/shop_tab.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/settings/settings_controls.hpp"
#include "client/ui/settings/settings_panel.hpp"
#include "platform/readers.hpp"
#include "shared/data/shop_data.hpp"

namespace kasdor {

ShopTab::ShopTab(SettingsPanel& panel, VBox& page) : _panel(panel) {
  page.set_separation(2);
  page.add_child(SettingsControls::wrapped_label(
      "Buy Kasdor Coins -- becomes Supporter for 30 days", SettingsControls::HEADING_FONT_SIZE));
  auto notice = SettingsControls::wrapped_label("[TEST MODE] No real charge yet.");
  notice->set_font_color(NOTICE);
  page.add_child(notice);
  for (const CoinPackage& p : ShopData::PACKAGES) {
    auto button = SettingsControls::_criar_botao(std::to_string(p.coins) + " Kasdor Coins -- " +
                                                 std::string(p.price_label));
    // An own copy of the id, captured by value, so each button keeps its package after the loop
    // has moved on.
    std::string id(p.id);
    button->pressed.connect(button->lifetime(), [this, id] {
      // Clears the last result so that it cannot be taken for the answer to this press.
      status->set_text("");
      if (NetworkClient* c = _panel.client())
        c->send_shop_purchase_request(id);
    });
    package_buttons.push_back(button.get());
    page.add_child(button);
  }
  auto line = SettingsControls::wrapped_label("");
  status = line.get();
  page.add_child(line);
}

void ShopTab::on_shop_purchase_result(const Dictionary& payload) {
  // A payload without "ok" counts as a failure, and a failure without a "reason" shows
  // "purchase_failed".
  if (readers::read_bool(payload, "ok", false)) {
    status->set_font_color(GOLD);
    status->set_text("Purchase confirmed! Kasdor Coins: " +
                     std::to_string(readers::read_int(payload, "kasdor_coins", 0)));
  } else {
    status->set_font_color(RED);
    status->set_text(readers::read_string(payload, "reason", "purchase_failed"));
  }
}

} // namespace kasdor
