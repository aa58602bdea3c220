/*
 * Shows the backpack and the depot side by side and turns a press on a slot into a deposit or
 * withdraw request. Replies carry both lists; they are stored here and the grids are rebuilt from
 * them, the backpack side by way of the inventory's items_replaced signal when there is an
 * inventory. The inventory also builds the slot buttons, so both grids stay empty until setup has
 * supplied one.
 */
#include "client/ui/items/depot_panel.hpp"

#include "client/network/network_client.hpp"
#include "client/ui/items/item_grid_box.hpp"
#include "platform/readers.hpp"

namespace kasdor {

using namespace readers;

DepotPanel::DepotPanel() : NpcPanelView(NAME) {
  const float side = COLUMNS * (ItemGridBox::SLOT + ItemGridBox::GAP) + 4;
  set_custom_minimum_size({2 * side + 12, 0});
  ItemGridBox::place_beside_hud_lines(*this);
  Label& title = add_label(box(), "TitleLabel", "Depot");
  title.set_font_color(GOLD);
  HBox& captions = add_row("CaptionRow");
  add_label(captions, "BackpackCaption", "Backpack").set_custom_minimum_size({side, 0});
  add_label(captions, "DepotCaption", "In depot").set_custom_minimum_size({side, 0});
  HBox& grids = add_row("GridRow");
  grids.set_separation(6);
  _deposit_grid = &ItemGridBox::add_to(grids, "DepositGrid", COLUMNS, ROWS);
  _withdraw_grid = &ItemGridBox::add_to(grids, "WithdrawGrid", COLUMNS, ROWS);
  _message = &add_message(box(), "MessageLabel");
  _close = &add_button(box(), "CloseButton", "Close");
  _close->set_focus_mode(FocusMode::NONE);
  _close->pressed.connect(lifetime(), [this] { hide(); });
}

void DepotPanel::setup(std::function<NetworkClient*()> network, InventoryManager* inventory,
                       ItemTooltipHooks tooltip) {
  // The function is kept rather than a client pointer, so each request asks for the client at that
  // moment and is dropped when there is none.
  _network = std::move(network);
  _inventory = inventory;
  _tooltip = std::move(tooltip);
  if (_inventory)
    _inventory->items_replaced.connect(lifetime(), [this] {
      _backpack = _inventory->items();
      rebuild_deposit_grid();
    });
}

// Clearing the message first keeps the result of an earlier visit from showing again.
void DepotPanel::open(std::int64_t npc_id) {
  _message->set_text(std::string());
  if (NetworkClient* client = network())
    client->send_depot_open_request(npc_id);
  show();
}

// Both lists are stored before anything is rebuilt. With an inventory, its signal handler then
// overwrites _backpack with the inventory's own list, which keeps the indices in the deposit grid
// tied to that list.
void DepotPanel::apply(const Dictionary& payload) {
  _backpack = read_array(payload, "items");
  _depot = read_array(payload, "depot_items");
  if (_inventory) {
    // The deposit grid follows through items_replaced.
    _inventory->replace_items(_backpack);
  } else {
    // Without an inventory this only empties the grid, as no slot can be built.
    rebuild_deposit_grid();
  }
  rebuild_withdraw_grid();
}

void DepotPanel::on_content_received(const Dictionary& payload) { apply(payload); }

void DepotPanel::on_update_received(const Dictionary& payload) {
  apply(payload);
  _message->set_text("OK.");
}

void DepotPanel::on_error_received(const Dictionary& payload) {
  if (!visible())
    return;
  _message->set_text(reason_text(read_string(payload, "reason")));
}

const char* DepotPanel::reason_text(const std::string& reason) {
  if (reason == "item_not_found")
    return "Item not found.";
  if (reason == "no_space")
    return "No space in backpack.";
  if (reason == "depot_full")
    return "Depot full.";
  if (reason == "npc_not_found")
    return "NPC not found.";
  return "Unknown error.";
}

void DepotPanel::rebuild_deposit_grid() {
  ItemGridBox::clear(*_deposit_grid);
  if (!_inventory)
    return;
  // The index sent is the position in the whole backpack, not among the visible slots: with a
  // non-dictionary entry at 1 between two items, the buttons send 0 and 2.
  for (std::size_t i = 0; i < _backpack.size(); ++i) {
    if (!_backpack[i].is_dictionary())
      continue;
    const auto index = static_cast<std::int64_t>(i);
    _deposit_grid->add_child(
        _inventory->build_item_slot(_backpack[i].as_dictionary(), _tooltip, [this, index] {
          if (NetworkClient* client = network())
            client->send_depot_deposit_request(index);
        }));
  }
}

void DepotPanel::rebuild_withdraw_grid() {
  ItemGridBox::clear(*_withdraw_grid);
  if (!_inventory)
    return;
  std::size_t shown = 0;
  for (const Variant& v : _depot) {
    if (shown == MAX_SHOWN)
      break;
    // Counted before the type check, so the cut falls after the first MAX_SHOWN entries of the
    // list, whether or not they get a slot.
    ++shown;
    if (!v.is_dictionary())
      continue;
    const Dictionary& entry = v.as_dictionary();
    // Withdrawing names the entry by its uid, unlike depositing, which goes by position.
    const std::int64_t uid = read_int(entry, "_depot_uid", -1);
    _withdraw_grid->add_child(_inventory->build_item_slot(entry, _tooltip, [this, uid] {
      if (NetworkClient* client = network())
        client->send_depot_withdraw_request(uid);
    }));
  }
}

} // namespace kasdor
