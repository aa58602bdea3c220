/*
 * Runs the player's side of a trade, from the request popup to the window with both offers, the
 * backpack and the gold. Server messages drive it: a request opens the popup, each trade state
 * replaces the panel's copy of the trade and redraws the window, and a cancellation or completion
 * resets it all. The buttons mostly send requests and leave the visible change to the next
 * message. _session_id is -1 while no request or trade is known. The client, inventory_manager and
 * player may each be null, and the parts that need them are then skipped.
 */
#include "client/ui/trade/trade_panel.hpp"

#include "client/managers/inventory_manager.hpp"
#include "client/network/network_client.hpp"
#include "client/player/player_scene.hpp"
#include "client/ui/hud/hud_layout.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "client/ui/trade/trade_texts.hpp"
#include "engine/label.hpp"
#include "engine/panel.hpp"
#include "engine/scroll_area.hpp"
#include "engine/text_field.hpp"
#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/systems/trade_system.hpp"

namespace kasdor {

namespace {

constexpr float MARGIN = 4;
constexpr float ROW = 9;
// Two rows of slots and the gap of 2 between them; further rows are reached by scrolling.
constexpr float GRID_ROWS_H = 2 * InventoryManager::SLOT_SIZE + 2;
constexpr int LINE_FONT = 7;
constexpr int SMALL_FONT = 6;
constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};
constexpr Color CAPTION{0.85f, 0.78f, 0.6f, 1};
constexpr Color WARNING{1.0f, 0.55f, 0.45f, 1};

Label& line(Control& parent, std::string name, std::string text = {}, int font = LINE_FONT) {
  auto& l = parent.add<Label>(std::move(text), std::move(name));
  l.set_font_size(font);
  l.set_custom_minimum_size({0, ROW});
  return l;
}

TextField& field(Control& parent, std::string name, std::string placeholder, float width) {
  auto& f = parent.add<TextField>(std::move(name));
  f.set_placeholder(std::move(placeholder));
  f.set_font_size(LINE_FONT);
  f.set_custom_minimum_size({width, 11});
  return f;
}

// A scrolling grid of item buttons of a fixed height.
GridBox& item_grid(Control& parent, std::string name, int columns, float width) {
  auto& scroll = parent.add<ScrollArea>(name + "Scroll");
  scroll.set_custom_minimum_size({width, GRID_ROWS_H});
  auto& grid = scroll.add<GridBox>(columns, std::move(name));
  grid.set_separation(2, 2);
  return grid;
}

// Ends only because remove_child lowers the child count on each pass. The returned pointer keeps
// the node alive until queue_free has been called on it.
void clear_children(Node& node) {
  while (node.child_count() > 0) {
    Node& c = *node.child(node.child_count() - 1);
    std::shared_ptr<Node> gone = node.remove_child(c);
    gone->queue_free();
  }
}

} // namespace

TradePanel::TradePanel(NetworkClient* client) : Control("TradePanel"), _client(client) {
  set_mouse_filter(MouseFilter::IGNORE);
  build_popup();
  build_window();
}

TradePanel::~TradePanel() = default;

void TradePanel::build_popup() {
  // The member shared pointer keeps the popup alive while it has no parent, which lasts at least
  // until on_ready; the raw _popup beside it is for plain access. The window is held the same way.
  _popup_owned = std::make_shared<Panel>("TradeRequestPopup");
  Panel& p = *_popup_owned;
  _popup = &p;
  p.set_theme(SharedTheme::load());
  p.set_rect({(HudLayout::CANVAS.x - POPUP_SIZE.x) / 2, 112, POPUP_SIZE.x, POPUP_SIZE.y});
  p.hide();
  auto& text = p.add<Label>("", "RequestLabel");
  text.set_rect({MARGIN, MARGIN, POPUP_SIZE.x - 2 * MARGIN, 18});
  text.set_font_size(LINE_FONT);
  text.set_h_align(HAlign::CENTER);
  text.set_wrap(Label::Wrap::WORD_SMART);
  _popup_line = &text;
  auto& row = p.add<HBox>("Buttons");
  row.set_rect({MARGIN, POPUP_SIZE.y - 15, POPUP_SIZE.x - 2 * MARGIN, 11});
  row.set_separation(8);
  _accept = &ButtonThemeUtils::add_button(row, "Accept", "AcceptButton");
  _decline = &ButtonThemeUtils::add_button(row, "Decline", "DeclineButton");
  _accept->set_size_flags_horizontal(FILL | EXPAND);
  _decline->set_size_flags_horizontal(FILL | EXPAND);
  _accept->pressed.connect(lifetime(), [this] { on_accept(); });
  _decline->pressed.connect(lifetime(), [this] { on_decline(); });
}

void TradePanel::build_window() {
  _window_owned = std::make_shared<Panel>("TradeWindow");
  Panel& w = *_window_owned;
  _window = &w;
  w.set_theme(SharedTheme::load());
  w.set_rect({(HudLayout::CANVAS.x - WINDOW_SIZE.x) / 2, 3, WINDOW_SIZE.x, WINDOW_SIZE.y});
  w.hide();
  auto& scroll = w.add<ScrollArea>("Scroll");
  scroll.set_rect({MARGIN, MARGIN, WINDOW_SIZE.x - MARGIN - 1, WINDOW_SIZE.y - 2 * MARGIN});
  auto& content = scroll.add<VBox>("Content");
  content.set_separation(1);
  // The width left after both margins and the scroll bar, so that the content does not run under
  // the bar.
  const float inner = WINDOW_SIZE.x - 2 * MARGIN - ScrollArea::BAR_WIDTH;

  _title = &line(content, "TitleLabel", "", 8);
  _title->set_h_align(HAlign::CENTER);
  _title->set_font_color(GOLD);
  _title->set_custom_minimum_size({0, 11});

  auto& offers = content.add<HBox>("Offers");
  offers.set_separation(6);
  // The 6 is the separation set on the row above: an inner width of 200 would give two columns of
  // 97.
  const float column_w = (inner - 6) / 2;
  auto& mine = offers.add<VBox>("YourOffer");
  mine.set_size_flags_horizontal(FILL | EXPAND);
  line(mine, "YourOfferLabel", "Your offer").set_font_color(CAPTION);
  _own_grid = &item_grid(mine, "YourOfferGrid", OFFER_COLUMNS, column_w);
  auto& theirs = offers.add<VBox>("TheirOffer");
  theirs.set_size_flags_horizontal(FILL | EXPAND);
  line(theirs, "TheirOfferLabel", "Their offer").set_font_color(CAPTION);
  _their_grid = &item_grid(theirs, "TheirOfferGrid", OFFER_COLUMNS, column_w);

  auto& qty_row = content.add<HBox>("QuantityRow");
  qty_row.set_separation(4);
  line(qty_row, "BackpackLabel", "Backpack (click to offer)").set_font_color(CAPTION);
  // An empty control that takes the spare width and so pushes the quantity field to the right end
  // of the row.
  qty_row.add<Control>("Gap").set_size_flags_horizontal(FILL | EXPAND);
  line(qty_row, "QtyLabel", "Qty:");
  _quantity = &field(qty_row, "QuantityField", "all", 34);

  auto& gold_row = content.add<HBox>("GoldRow");
  gold_row.set_separation(4);
  _gold = &field(gold_row, "GoldField", "Transfer of Gold", 70);
  _gold_ok = &ButtonThemeUtils::add_button(gold_row, "OK", "GoldOkButton");
  _gold_ok->pressed.connect(lifetime(), [this] { on_gold_ok(); });
  // The gold line follows on the same row, to leave the window room for both grids.
  _gold_line = &line(gold_row, "GoldLine", "", SMALL_FONT);
  _gold_line->set_font_color(GOLD);
  _gold_line->set_v_align(VAlign::CENTER);
  _gold_line->set_size_flags_horizontal(FILL | EXPAND);
  _backpack_grid = &item_grid(content, "BackpackGrid", BACKPACK_COLUMNS, inner);
  _confirm_line = &line(content, "ConfirmationLine");
  _message = &line(content, "MessageLine", "", SMALL_FONT);
  _message->set_wrap(Label::Wrap::WORD_SMART);
  _message->set_font_color(WARNING);

  auto& buttons = content.add<HBox>("Buttons");
  buttons.set_separation(8);
  _confirm = &ButtonThemeUtils::add_button(buttons, "Confirm", "ConfirmButton");
  _cancel = &ButtonThemeUtils::add_button(buttons, "Cancel", "CancelButton");
  _confirm->set_size_flags_horizontal(FILL | EXPAND);
  _cancel->set_size_flags_horizontal(FILL | EXPAND);
  _confirm->pressed.connect(lifetime(), [this] { on_confirm(); });
  _cancel->pressed.connect(lifetime(), [this] { on_cancel(); });
}

void TradePanel::on_ready() {
  // A second call must do nothing: it would add the window again and connect every signal twice,
  // so that each message would be handled twice.
  if (_built)
    return;
  _built = true;
  // Beside the panel, in the same layer, once the layer has finished building this frame; the
  // popup only when no one took it elsewhere (the HUD keeps questions over every window).
  call_deferred([this] {
    // The parent is looked up when the deferred call runs, not when it is queued.
    if (Node* p = parent()) {
      if (!_popup_owned->parent())
        p->add_child(_popup_owned);
      p->add_child(_window_owned);
    }
  });
  connect_link();
}

// The connections are made once, from on_ready, so inventory_manager has to be set before then for
// the backpack grid to follow its changes.
void TradePanel::connect_link() {
  if (_client) {
    _client->trade_request_received.connect(
        lifetime(), [this](const Dictionary& d) { _on_trade_request_received(d); });
    _client->trade_state_received.connect(lifetime(),
                                          [this](const Dictionary& d) { _on_trade_state(d); });
    _client->trade_cancelled_received.connect(
        lifetime(), [this](const Dictionary& d) { _on_trade_cancelled(d); });
    _client->trade_completed_received.connect(
        lifetime(), [this](const Dictionary& d) { _on_trade_completed(d); });
    _client->trade_error_received.connect(lifetime(),
                                          [this](const Dictionary& d) { _on_trade_error(d); });
  }
  if (inventory_manager) {
    inventory_manager->inventory_changed.connect(lifetime(), [this] { _on_inventory_changed(); });
    // Every replacement of the backpack is redrawn; the grid follows it too, so a press
    // always sends the index of the entry it shows.
    inventory_manager->ui_update_requested.connect(lifetime(), [this] { _on_inventory_changed(); });
  }
}

// Returns the text to show the player, or an empty string if there is no objection. An incoming
// request that still waits for an answer also counts as trading, because it has set _session_id.
// Sending does not set the id; that happens when a message from the server arrives.
std::string TradePanel::request_trade(std::int64_t target_id) {
  if (_session_id != -1)
    return ALREADY_TRADING;
  if (_client)
    _client->send_trade_request_send(target_id);
  return {};
}

// Hides the window without telling the server and keeps _session_id. The trade goes on, and its
// next state message shows the window again.
void TradePanel::close() { _window->hide(); }

// The window and popup are not children of this panel, so each is faded on its own. Only alpha
// changes; the colour part of the modulation stays.
void TradePanel::set_ui_opacity(float alpha) {
  for (Panel* p : {_window, _popup}) {
    Color m = p->modulate();
    m.a = alpha;
    p->set_modulate(m);
  }
}

void TradePanel::_on_trade_request_received(const Dictionary& payload) {
  _session_id = readers::read_int(payload, "session_id", -1);
  _popup_line->set_text(
      TradeTexts::invitation_line(readers::read_string(payload, "from_name", "?")));
  _popup->show();
}

void TradePanel::_on_trade_state(const Dictionary& payload) {
  const std::int64_t id = readers::read_int(payload, "session_id", -1);
  // A visible window holds on to its session: while 7 is shown, a state for 9 is dropped. With the
  // window hidden, the state is taken and its id becomes the current one, which is also how a
  // trade first opens.
  if (_session_id != -1 && _window->visible() && id != _session_id)
    return;
  _session_id = id;
  // Each message is a full snapshot: the fields are overwritten, not merged with what was there.
  _other_name = readers::read_string(payload, "other_name");
  _items_mine = readers::read_array(payload, "items_mine");
  _items_theirs = readers::read_array(payload, "items_theirs");
  _gold_mine = readers::read_int(payload, "gold_mine");
  _gold_theirs = readers::read_int(payload, "gold_theirs");
  _confirmed_mine = readers::read_bool(payload, "confirmed_mine");
  _confirmed_theirs = readers::read_bool(payload, "confirmed_theirs");
  // Has to come before refresh_window, which draws the backpack from the manager's items and not
  // from this message.
  apply_wallet_and_backpack(payload);
  _popup->hide();
  // The other panels are closed before the window is shown; the other way round, a close that
  // reaches this panel would hide the window just opened.
  if (player)
    player->close_all_ui_panels();
  _window->show();
  _message->set_text({});
  refresh_window();
}

void TradePanel::_on_trade_cancelled(const Dictionary& payload) {
  // The payload may carry the backpack and gold as they stand after the trade, so it is applied
  // here too. The notice goes through the player scene because reset has hidden the window with
  // its message line.
  apply_wallet_and_backpack(payload);
  reset();
  notify(TradeTexts::cancelled_notice(readers::read_string(payload, "reason")));
}

void TradePanel::_on_trade_completed(const Dictionary& payload) {
  apply_wallet_and_backpack(payload);
  reset();
  notify(COMPLETED);
}

void TradePanel::_on_trade_error(const Dictionary& payload) {
  // A missing "ok" counts as success, so only an explicit false puts up a reason. The text stays
  // until the next trade state clears it.
  if (readers::read_bool(payload, "ok", true))
    return;
  _message->set_text(TradeTexts::reason_sentence(readers::read_string(payload, "reason")));
}

void TradePanel::_on_inventory_changed() {
  // A hidden window needs no redraw, since the trade state that shows it rebuilds all the grids.
  if (_window->visible())
    rebuild_backpack_grid();
}

void TradePanel::refresh_window() {
  _title->set_text(TradeTexts::title(_other_name));
  rebuild_offer_grid(*_own_grid, _items_mine, true);
  rebuild_offer_grid(*_their_grid, _items_theirs, false);
  rebuild_backpack_grid();
  _confirm_line->set_text(
      TradeTexts::confirmation_line(_confirmed_mine, _other_name, _confirmed_theirs));
  _gold_line->set_text(TradeTexts::gold_line(_gold_mine, _other_name, _gold_theirs));
}

// Own entries take themselves back when pressed; the other side's get no action and are disabled.
// Without an inventory manager the grid is left empty, because make_slot cannot work without one.
void TradePanel::rebuild_offer_grid(GridBox& grid, const Array& entries, bool own) {
  clear_children(grid);
  if (!inventory_manager)
    return;
  for (const Variant& v : entries) {
    if (!v.is_dictionary())
      continue;
    const Dictionary& entry = v.as_dictionary();
    std::function<void()> action;
    if (own) {
      // The uid is captured by value: the entry belongs to an array that the next trade state
      // replaces.
      const std::int64_t uid = readers::read_int(entry, TradeSystem::UID_KEY, -1);
      action = [this, uid] {
        if (_client)
          _client->send_trade_remove_item_request(uid);
      };
    }
    std::shared_ptr<Button> slot = make_slot(entry, std::move(action));
    if (!own)
      slot->set_disabled(true);
    grid.add_child(std::move(slot));
  }
}

void TradePanel::rebuild_backpack_grid() {
  clear_children(*_backpack_grid);
  if (!inventory_manager)
    return;
  const Array& items = inventory_manager->items();
  // The index is the entry's position in the manager's array, not the number of its button. If the
  // second of three entries is skipped as malformed, the third one's button still sends 2.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_dictionary())
      continue;
    const auto index = static_cast<std::int64_t>(i);
    _backpack_grid->add_child(
        make_slot(items[i].as_dictionary(), [this, index] { offer_backpack_entry(index); }));
  }
}

// Uses inventory_manager without a test, so callers must have made sure that it is set.
std::shared_ptr<Button> TradePanel::make_slot(const Dictionary& entry,
                                              std::function<void()> action) {
  return inventory_manager->build_item_slot(entry, inventory_manager->tooltip(), std::move(action));
}

void TradePanel::offer_backpack_entry(std::int64_t index) {
  // Anything but a whole number offers the whole stack (0).
  const std::int64_t quantity = whole_numbers::parse(_quantity->text()).value_or(0);
  if (_client)
    _client->send_trade_add_item_request(index, quantity);
}

// Applies only what the message contains: without an "items" key the backpack stays as it is, and
// an unreadable gold value falls back to the current one. Replacing the items can lead to
// _on_inventory_changed, which redraws the grid if the window is visible.
void TradePanel::apply_wallet_and_backpack(const Dictionary& payload) {
  if (payload.has("items") && inventory_manager)
    inventory_manager->replace_items(readers::read_array(payload, "items"));
  if (payload.has("gold") && player) {
    OwnCharacter& own = player->own_character();
    own.set_bank_gold(readers::read_int(payload, "gold", own.bank_gold()));
  }
}

// Back to the state before any request, which lets request_trade send again. The grids and
// _other_name keep their old content, unseen, until the next trade state overwrites them.
void TradePanel::reset() {
  _window->hide();
  _popup->hide();
  _session_id = -1;
  _items_mine.clear();
  _items_theirs.clear();
  _gold_mine = 0;
  _gold_theirs = 0;
  _confirmed_mine = false;
  _confirmed_theirs = false;
}

void TradePanel::notify(const std::string& text) {
  if (player)
    player->_show_level_notification(text);
}

// The popup stays up after the press; the trade state that opens the window hides it.
void TradePanel::on_accept() {
  if (_client)
    _client->send_trade_accept_request();
}

void TradePanel::on_decline() {
  if (_client)
    _client->send_trade_decline_request();
  // Unlike accepting, declining closes the popup at once and clears the id, so a new request can
  // be sent without waiting for an answer.
  _popup->hide();
  _session_id = -1;
}

void TradePanel::on_gold_ok() {
  // Anything but a whole number withdraws the gold offer (0).
  const std::int64_t amount = whole_numbers::parse(_gold->text()).value_or(0);
  if (_client)
    _client->send_trade_offer_gold_request(amount);
}

// _confirmed_mine is not touched here; the confirmation line changes only when a trade state
// reports it.
void TradePanel::on_confirm() {
  if (_client)
    _client->send_trade_confirm_request();
}

void TradePanel::on_cancel() {
  if (_client)
    _client->send_trade_cancel_request();
  // Closes without waiting for the server. A cancellation message that arrives later resets an
  // already empty trade, which does no harm, and shows its notice.
  reset();
}

} // namespace kasdor
