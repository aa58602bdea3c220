/*
 * Shows a merchant's goods beside the backpack items that merchant buys, each slot with its price,
 * and sends a buy or sell request when one is pressed. Opening stores the NPC's id and asks for
 * the catalogue; the reply brings the two price tables from which the grids are built. The sell
 * grid also depends on the backpack, so it is rebuilt after a successful trade and whenever the
 * inventory's items are replaced. The host supplies the network, inventory, gold and market
 * access, and its functions may be left empty.
 */
#include "client/ui/items/merchant_panel.hpp"

#include <cstdio>

#include "client/network/network_client.hpp"
#include "client/ui/items/item_grid_box.hpp"
#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/data/weapon_data.hpp"

namespace kasdor {

using namespace readers;

namespace {
constexpr int BADGE_FONT_SIZE = 5;
} // namespace

MerchantPanel::MerchantPanel() : NpcPanelView(NAME) {
  const float side = COLUMNS * (ItemGridBox::SLOT + ItemGridBox::GAP) + 4;
  set_custom_minimum_size({2 * side + 12, 0});
  ItemGridBox::place_beside_hud_lines(*this);
  Label& title = add_label(box(), "TitleLabel", "Merchant");
  title.set_font_color(GOLD);
  _gold = &add_label(box(), "GoldLabel");
  _gold->set_font_color(GOLD);
  HBox& captions = add_row("CaptionRow");
  for (const char* text : {"Buy", "Sell"}) {
    Label& l = add_label(captions, std::string(text) + "Caption", text);
    l.set_custom_minimum_size({side, 0});
  }
  HBox& grids = add_row("GridRow");
  grids.set_separation(6);
  _buy_grid = &ItemGridBox::add_to(grids, "MerchantBuyGrid", COLUMNS, ROWS);
  _sell_grid = &ItemGridBox::add_to(grids, "MerchantSellGrid", COLUMNS, ROWS);
  _message = &add_message(box(), "MessageLabel");
  _close = &add_button(box(), "CloseButton", "Close");
  _close->set_focus_mode(FocusMode::NONE);
  _close->pressed.connect(lifetime(), [this] { hide(); });
  // "Market" sits just before the close button.
  _market = &add_button(box(), "MarketButton", "Market");
  _market->set_focus_mode(FocusMode::NONE);
  // The button is appended last and then takes the close button's index: with Close at 5 and
  // Market at 6, Market moves to 5 and Close to 6.
  box().move_child(*_market, static_cast<std::size_t>(_close->index_in_parent()));
  _market->pressed.connect(lifetime(), [this] {
    if (_host.open_market)
      _host.open_market(_npc_id);
  });
}

void MerchantPanel::setup(Host host) {
  _host = std::move(host);
  // Sell slots remember backpack positions, so they have to be made anew when the backpack is
  // replaced, or a press would name the wrong item.
  if (_host.inventory)
    _host.inventory->items_replaced.connect(lifetime(), [this] { rebuild_sell_grid(); });
}

// Addresses the NPC last opened, so open has to store the id before it sends anything. Without a
// client the request is dropped.
void MerchantPanel::send(const std::string& action, const Dictionary& params) {
  NetworkClient* client = _host.network ? _host.network() : nullptr;
  if (client)
    client->send_npc_interact_request(_npc_id, action, params);
}

void MerchantPanel::open(std::int64_t npc_id) {
  _npc_id = npc_id;
  _message->set_text(std::string());
  refresh_gold_line();
  send("shop", Dictionary{});
  // Shown without waiting for the reply; until the catalogue arrives, the grids keep their former
  // content.
  show();
}

void MerchantPanel::refresh_gold_line() {
  const std::int64_t gold = _host.gold ? _host.gold() : 0;
  _gold->set_text("Your gold: " + std::to_string(gold));
}

// Both tables are replaced before either grid is rebuilt, since the sell grid uses its table to
// choose what to show as well as for the prices.
void MerchantPanel::on_shop_catalog_received(const Dictionary& reply) {
  _buy_prices = read_dictionary(reply, "buy_prices");
  _sell_prices = read_dictionary(reply, "sell_prices");
  rebuild_buy_grid();
  rebuild_sell_grid();
}

void MerchantPanel::on_trade_result(bool success, const std::string& text) {
  // A refused trade only shows its text; gold line and grids stay as they were.
  if (!success) {
    _message->set_text(text);
    return;
  }
  _message->set_text("OK.");
  refresh_gold_line();
  rebuild_sell_grid();
}

void MerchantPanel::_on_buy_pressed(const std::string& item_name) {
  send("buy", Dictionary{{"item_name", item_name}});
}

void MerchantPanel::_on_sell_pressed(std::int64_t item_index) {
  send("sell", Dictionary{{"item_index", item_index}});
}

// Whole prices pass through unchanged, and fractional ones are rounded with halves going away from
// zero, so 2.5 becomes 3. A value of any other kind counts as 0.
std::int64_t MerchantPanel::price_of(const Dictionary& prices, const std::string& item_name) {
  const Variant& v = prices.get(item_name);
  if (v.is_int())
    return v.as_int();
  if (v.is_real())
    return whole_numbers::round_half_away(v.as_real());
  return 0;
}

void MerchantPanel::add_price_badge(Control& slot, std::int64_t price) {
  auto& badge = slot.add<Label>(std::to_string(price), "PriceBadge");
  badge.set_rect({1, 0, ItemGridBox::SLOT - 2, 7});
  badge.set_font_size(BADGE_FONT_SIZE);
  badge.set_font_color(PRICE_COLOR);
  badge.set_outline(1, {0, 0, 0, 1});
  // The badge lies over the slot button, so it must let the mouse through for presses and the
  // tooltip to work there.
  badge.set_mouse_filter(MouseFilter::IGNORE);
}

void MerchantPanel::rebuild_buy_grid() {
  ItemGridBox::clear(*_buy_grid);
  if (!_host.inventory)
    return;
  for (std::size_t i = 0; i < _buy_prices.size(); ++i) {
    const std::string name = _buy_prices.key_at(i);
    Dictionary entry = WeaponData::get_equipment_template(name);
    // Goods without an equipment template still get a slot, from a minimal entry with the name and
    // a quantity of 1.
    if (entry.empty())
      entry = Dictionary{{"name", name}, {"quantity", 1}};
    auto slot = _host.inventory->build_item_slot(entry, _host.tooltip,
                                                 [this, name] { _on_buy_pressed(name); });
    add_price_badge(*slot, price_of(_buy_prices, name));
    _buy_grid->add_child(slot);
  }
}

void MerchantPanel::rebuild_sell_grid() {
  ItemGridBox::clear(*_sell_grid);
  if (!_host.inventory)
    return;
  const Array items = _host.inventory->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_dictionary())
      continue;
    const Dictionary& entry = items[i].as_dictionary();
    const std::string name = read_string(entry, "name");
    // Items missing from the sell prices get no slot, yet they still count in the index. With a
    // backpack of sword, apple, sword and a price for swords alone, the two slots send 0 and 2.
    if (!_sell_prices.has(name))
      continue;
    const auto index = static_cast<std::int64_t>(i);
    auto slot = _host.inventory->build_item_slot(entry, _host.tooltip,
                                                 [this, index] { _on_sell_pressed(index); });
    add_price_badge(*slot, price_of(_sell_prices, name));
    _sell_grid->add_child(slot);
  }
}

} // namespace kasdor
