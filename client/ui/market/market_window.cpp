/*
 * Shows the market of one merchant and sends the player's requests to the server. Each
 * "market_data" message replaces the stored offers, history, gold and depot counts, from which
 * rebuild_rows() makes the full list in _listed and show_rows_in_view() makes nodes for the part
 * in view. Buttons only send requests through the client; the lists change when the server's next
 * data arrives, and refusals appear in the message line. The entries of the item list and
 * _item_names share their indices and must be filled together.
 */
#include "client/ui/market/market_window.hpp"

#include <algorithm>

#include "client/network/network_client.hpp"
#include "client/ui/hud/hud_layout.hpp"
#include "client/ui/kit/button_theme_utils.hpp"
#include "client/ui/kit/icon_lookup.hpp"
#include "client/ui/kit/shared_theme.hpp"
#include "engine/image_box.hpp"
#include "engine/label.hpp"
#include "engine/option_list.hpp"
#include "engine/screen.hpp"
#include "engine/scroll_area.hpp"
#include "engine/text_field.hpp"
#include "engine/texture_cache.hpp"
#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {

namespace {

MarketListing::Row text_row(std::string text) {
  MarketListing::Row r;
  r.text = std::move(text);
  return r;
}

constexpr float MARGIN = 6;
constexpr int LINE_FONT = 7;
constexpr int ROW_FONT = 6;
constexpr Color GOLD{1.0f, 0.85f, 0.2f, 1};
constexpr Color WARNING{1.0f, 0.55f, 0.45f, 1};
constexpr Color QUIET{0.75f, 0.75f, 0.75f, 1};
// In the order of the tab numbers, since build() uses the index both for the name and for
// select_tab().
constexpr const char* TAB_NAMES[] = {"Sell Offers", "Buy Offers", "My Offers", "History"};
// Entry 0 must stay "Sell": refill_item_list() and on_create() tell the two types apart by the
// index alone.
constexpr const char* TYPE_ENTRIES[] = {"Sell", "Buy"};

// Sets the rectangle and the minimum size alike. A field placed by hand uses the rectangle; one
// inside an HBox is positioned by the box, so the create row passes 0, 0 and relies on the minimum
// size.
TextField& add_field(Control& parent, std::string name, std::string hint, Rect2 at) {
  auto& f = parent.add<TextField>(std::move(name));
  f.set_placeholder(std::move(hint));
  f.set_font_size(LINE_FONT);
  f.set_rect(at);
  f.set_custom_minimum_size(at.size());
  return f;
}

} // namespace

// The icon cache looks images up through find_icon() of this window. The client may be null: the
// window is then built but receives and sends nothing.
MarketWindow::MarketWindow(NetworkClient* client)
    : Panel("MarketWindow"), _client(client),
      _icons([this](const std::string& name) { return find_icon(name); }) {
  // The widgets must exist before the client's signals are connected, as both handlers write to
  // them.
  build();
  hide();
  if (_client) {
    _client->market_data_received.connect(lifetime(),
                                          [this](const Dictionary& d) { _on_market_data(d); });
    _client->market_error_received.connect(lifetime(),
                                           [this](const Dictionary& d) { _on_market_error(d); });
  }
}

MarketWindow::~MarketWindow() = default;

void MarketWindow::build() {
  set_theme(SharedTheme::load());
  set_rect({(HudLayout::CANVAS.x - WINDOW_SIZE.x) / 2, 3, WINDOW_SIZE.x, WINDOW_SIZE.y});
  const float inner = WINDOW_SIZE.x - 2 * MARGIN;

  auto& title = add<Label>("Market", "TitleLabel");
  title.set_rect({MARGIN, 3, 40, 11});
  title.set_font_size(8);
  title.set_font_color(GOLD);
  _gold_label = &add<Label>(MarketListing::gold_line(0), "GoldLabel");
  _gold_label->set_rect({MARGIN + 44, 4, 140, 10});
  _gold_label->set_font_size(LINE_FONT);
  _gold_label->set_font_color(GOLD);
  _close = &ButtonThemeUtils::add_button(*this, "X", "CloseButton");
  _close->set_rect({WINDOW_SIZE.x - MARGIN - 12, 3, 12, 10});
  _close->pressed.connect(lifetime(), [this] { close(); });

  auto& tabs = add<HBox>("Tabs");
  tabs.set_rect({MARGIN, 16, inner, 11});
  tabs.set_separation(2);
  for (int t = 0; t < 4; ++t) {
    Button& b =
        ButtonThemeUtils::add_button(tabs, TAB_NAMES[t], std::string("Tab") + std::to_string(t));
    b.set_toggle_mode(true);
    b.set_size_flags_horizontal(Control::FILL | Control::EXPAND);
    b.pressed.connect(lifetime(), [this, t] { select_tab(t); });
    _tabs.push_back(&b);
  }
  // Needs all four buttons in _tabs, so it comes after the loop.
  mark_current_tab();

  _search = &add_field(*this, "SearchField", "Search item...", {MARGIN, 30, 120, 11});
  _search->text_changed.connect(lifetime(), [this](const std::string&) { rebuild_rows(); });
  auto& qty = add<Label>("Qty:", "QtyLabel");
  qty.set_rect({MARGIN + 128, 31, 18, 10});
  qty.set_font_size(LINE_FONT);
  _amount = &add_field(*this, "AmountField", "all", {MARGIN + 148, 30, 40, 11});

  _rows_scroll = &add<ScrollArea>("RowsScroll");
  _rows_scroll->set_rect({MARGIN, 44, inner, 88});
  // Rows are placed by hand at their index: only those in view exist as nodes.
  auto& rows = _rows_scroll->add<Control>("Rows");
  rows.set_mouse_filter(Control::MouseFilter::PASS);
  _rows = &rows;
  // Scrolling asks for new row nodes only when the range in view has changed, hence no force.
  _rows_scroll->scrolled.connect(lifetime(), [this](Vector2) { show_rows_in_view(false); });

  auto& create = add<HBox>("CreateRow");
  create.set_rect({MARGIN, 134, inner, 20});
  create.set_separation(3);
  _type_list = &create.add<OptionList>("OfferTypeList");
  for (const char* e : TYPE_ENTRIES)
    _type_list->add_item(e);
  _type_list->select(0);
  _type_list->set_font_size(LINE_FONT);
  _type_list->set_custom_minimum_size({34, 12});
  // Selling offers what lies in the depot and buying offers the whole catalogue, so a change of
  // type needs a new item list.
  _type_list->item_selected.connect(lifetime(), [this](int) { refill_item_list(); });
  _item_list = &create.add<OptionList>("ItemList");
  _item_list->set_font_size(LINE_FONT);
  // It takes the row's room that is left and cuts a longer name, so that the row keeps inside
  // the window; the list and the tooltip show the entry whole.
  _item_list->set_text_ellipsis(true);
  _item_list->set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  _item_list->item_selected.connect(lifetime(), [this](int) { show_selected_item_whole(); });
  _quantity = &add_field(create, "QuantityField", "qty", {0, 0, 28, 12});
  _price = &add_field(create, "PriceField", "price", {0, 0, 36, 12});
  _create = &ButtonThemeUtils::add_button(create, "Create", "CreateButton");
  _create->pressed.connect(lifetime(), [this] { on_create(); });

  _message = &add<Label>("", "MessageLine");
  _message->set_rect({MARGIN, 156, inner, WINDOW_SIZE.y - 157});
  _message->set_font_size(ROW_FONT);
  _message->set_wrap(Label::Wrap::WORD_SMART);
  _message->set_font_color(WARNING);
}

// Clears the message and the search, asks the server for this merchant's data and shows the
// window. The tab, the amount and the fields of the create row keep what they held.
void MarketWindow::open(std::int64_t npc_id) {
  _npc_id = npc_id;
  _message->set_text({});
  _search->set_text({});
  if (_client)
    _client->send_market_open_request(npc_id);
  show();
}

// Only hides: nothing is sent, and the client's signals stay connected, so data arriving later is
// still stored.
void MarketWindow::close() { hide(); }

void MarketWindow::set_ui_opacity(float alpha) {
  // Works on a copy of the present colour, so that only the alpha changes and a tint stays.
  Color m = modulate();
  m.a = alpha;
  set_modulate(m);
}

void MarketWindow::_on_market_data(const Dictionary& payload) {
  _offers = readers::read_array(payload, "offers");
  _my_offers = readers::read_array(payload, "my_offers");
  _history = readers::read_array(payload, "history");
  _gold = readers::read_int(payload, "gold");
  _depot_counts = readers::read_dictionary(payload, "depot_counts");
  // A hidden window keeps the new data but leaves its widgets alone.
  if (!visible())
    return;
  _gold_label->set_text(MarketListing::gold_line(_gold));
  refill_item_list();
  // Keeps the scroll position, so that an update from the server does not throw the player back to
  // the top while reading.
  rebuild_rows(true);
}

void MarketWindow::_on_market_error(const Dictionary& payload) {
  // A refusal that comes after the window was closed is dropped, not saved for the next opening.
  if (!visible())
    return;
  _message->set_text(MarketListing::reason_sentence(readers::read_string(payload, "reason")));
}

// Numbers outside the four tabs are ignored. A valid one clears the message, as it belonged to the
// tab being left, and rebuilds the list even if the tab is the same.
void MarketWindow::select_tab(int tab) {
  if (tab < TAB_SELL || tab > TAB_HISTORY)
    return;
  _tab = tab;
  mark_current_tab();
  _message->set_text({});
  rebuild_rows();
}

void MarketWindow::mark_current_tab() {
  for (int t = 0; t < 4; ++t) {
    Button& b = *_tabs[static_cast<std::size_t>(t)];
    // A toggle button flips itself when pressed, so pressing the current tab would leave it
    // unpressed. This puts the state right without a signal, which would otherwise lead back into
    // select_tab().
    b.set_pressed_no_signal(t == _tab);
    b.set_font_color(t == _tab ? std::optional<Color>(GOLD) : std::nullopt);
  }
}

// Fills _listed for the current tab and sets the row pitch, both of which show_rows_in_view()
// reads. An empty result becomes one line of text, so _listed holds at least one row afterwards.
// The search text applies to the offer tabs, not to the history.
void MarketWindow::rebuild_rows(bool keep_scroll) {
  _listed.clear();
  if (_tab == TAB_HISTORY) {
    for (const Variant& v : _history)
      if (v.is_dictionary())
        _listed.push_back(text_row(MarketListing::history_line(v.as_dictionary())));
    if (_listed.empty())
      _listed.push_back(text_row("No transactions yet."));
    _pitch = TEXT_ROW_HEIGHT;
  } else {
    _listed = MarketListing::rows(static_cast<MarketListing::Tab>(_tab), _offers, _my_offers,
                                  _search->text());
    if (_listed.empty())
      _listed.push_back(text_row("No offers."));
    _pitch = ROW_HEIGHT + 1;
  }
  // Reserves the height of the whole list although few rows exist as nodes, so the scroll bar
  // covers all of it. With a pitch of 11, 100 rows would take 1100.
  _rows->set_custom_minimum_size({0, _pitch * static_cast<float>(_listed.size())});
  if (!keep_scroll)
    _rows_scroll->set_scroll({0, 0});
  show_rows_in_view(true);
}

// Replaces the row nodes by those for the part in view plus two on either side. For example, with
// a pitch of 11, a height of 88 and the scroll at 110, rows 10 to 18 are in view and rows 8 to 20
// are made. The two ends are held within the list.
void MarketWindow::show_rows_in_view(bool force) {
  constexpr int AROUND = 2;
  const float height = _rows_scroll->size().y;
  const int count = static_cast<int>(_listed.size());
  // Where the list will stand once the area has clamped its scroll to a shorter list.
  const float top = std::clamp(_rows_scroll->scroll().y, 0.0f,
                               std::max(0.0f, _pitch * static_cast<float>(count) - height));
  const int first = std::max(0, static_cast<int>(top / _pitch) - AROUND);
  const int last = std::min(count - 1, static_cast<int>((top + height) / _pitch) + AROUND);
  // The same range means the same nodes unless the rows themselves have changed, which is what
  // `force` says after a rebuild.
  if (!force && first == _first_shown && last == _last_shown)
    return;
  _first_shown = first;
  _last_shown = last;
  while (_rows->child_count() > 0) {
    Node& c = *_rows->child(_rows->child_count() - 1);
    _rows->remove_child(c)->queue_free();
  }
  for (int i = first; i <= last; ++i) {
    const MarketListing::Row& row = _listed[static_cast<std::size_t>(i)];
    // The position follows from the index in the whole list, not from the order among the nodes,
    // so a row stands at the right height whichever part is shown.
    const float y = _pitch * static_cast<float>(i);
    if (row.action.empty())
      add_text_row(row, y);
    else
      add_offer_row(row, y);
  }
}

void MarketWindow::add_text_row(const MarketListing::Row& row, float y) {
  auto& l = _rows->add<Label>(row.text, "Line" + std::to_string(_rows->child_count()));
  // Leaves the width of the scroll bar free at the right, so that the bar does not cover the text.
  l.set_rect({0, y, _rows_scroll->size().x - ScrollArea::BAR_WIDTH, _pitch});
  l.set_font_size(ROW_FONT);
  l.set_font_color(QUIET);
}

// Lays out icon, text and button in a line. The handlers take copies of the id and the units,
// since rebuild_rows() clears _listed and would leave a reference to the row dangling.
void MarketWindow::add_offer_row(const MarketListing::Row& row, float y) {
  auto& line = _rows->add<HBox>("Row" + std::to_string(_rows->child_count()));
  line.set_rect({0, y, _rows_scroll->size().x - ScrollArea::BAR_WIDTH, ROW_HEIGHT});
  line.set_separation(3);
  // A fixed box, so the texts line up whether or not an item has an icon.
  auto& holder = line.add<Control>("IconBox");
  holder.set_custom_minimum_size({ICON_SIZE, ICON_SIZE});
  holder.set_size_flags_vertical(Control::SHRINK_CENTER);
  holder.set_mouse_filter(Control::MouseFilter::IGNORE);
  if (const auto icon = icon_for(row.item_name)) {
    auto& image = holder.add<ImageBox>(icon->path, "Icon");
    image.set_stretch(ImageBox::Stretch::SCALE);
    // Centres the icon in its box: one of 12 by 6 in a box of 12 sits at 0, 3.
    image.set_rect({(ICON_SIZE - icon->size.x) / 2, (ICON_SIZE - icon->size.y) / 2, icon->size.x,
                    icon->size.y});
    image.set_mouse_filter(Control::MouseFilter::IGNORE);
  }
  auto& text = line.add<Label>(row.text, "Text");
  text.set_font_size(ROW_FONT);
  text.set_v_align(VAlign::CENTER);
  text.set_size_flags_horizontal(Control::FILL | Control::EXPAND);
  Button& action = ButtonThemeUtils::add_button(line, row.action, "ActionButton");
  action.set_custom_minimum_size({30, ROW_HEIGHT - 1});
  action.set_disabled(!row.enabled);
  const std::int64_t id = row.offer_id;
  // The button's word decides the request, so "Cancel" here must match the action that
  // MarketListing::rows() gives to the player's own offers. Any other action takes the offer.
  if (row.action == "Cancel") {
    action.pressed.connect(lifetime(), [this, id] {
      if (_client)
        _client->send_market_cancel_offer_request(id);
    });
  } else {
    const std::int64_t remaining = row.remaining;
    action.pressed.connect(lifetime(), [this, id, remaining] { take_offer(id, remaining); });
  }
}

void MarketWindow::take_offer(std::int64_t offer_id, std::int64_t remaining) {
  // Worked out at the press, against the units the row shows.
  const std::int64_t amount = MarketListing::amount_to_take(_amount->text(), remaining);
  if (_client)
    _client->send_market_accept_offer_request(offer_id, amount);
}

// Fills the item list for the chosen offer type and keeps the player's choice where it can. The
// choice is remembered by name because indices shift: if "Rope" stood at 2 and an item before it
// has left the depot, it is found again at 1. A name no longer listed falls back to the first
// entry.
void MarketWindow::refill_item_list() {
  const int selected = _item_list->selected();
  const std::string remembered = selected >= 0 && selected < static_cast<int>(_item_names.size())
                                     ? _item_names[selected]
                                     : std::string();
  _item_list->clear_items();
  _item_names.clear();
  // Each entry shows its item's icon, when the item has one.
  auto add = [this](std::string text, const std::string& name) {
    const auto icon = icon_for(name);
    _item_list->add_item(std::move(text), -1, icon ? icon->path : std::string(),
                         icon ? icon->size : Vector2{0, 0});
    _item_names.push_back(name);
  };
  if (_type_list->selected() == 0) {
    // Sorted by name, so that the order depends on the names alone and not on how the dictionary
    // gives its keys.
    std::vector<std::string> names = _depot_counts.keys();
    std::sort(names.begin(), names.end());
    // The notice is a real entry with an empty name. on_create() knows it by that and asks the
    // player to store items first.
    if (names.empty())
      add(DEPOT_EMPTY, {});
    for (const std::string& n : names)
      add(MarketListing::depot_entry(n, readers::read_int(_depot_counts, n)), n);
  } else {
    for (const std::string& n : MarketSystem::marketable_catalog())
      add(n, n);
  }
  int pick = 0;
  if (!remembered.empty()) {
    auto it = std::find(_item_names.begin(), _item_names.end(), remembered);
    if (it != _item_names.end())
      pick = static_cast<int>(it - _item_names.begin());
  }
  // With no entries at all, -1 selects nothing, which on_create() answers with "Select an item."
  _item_list->select(_item_names.empty() ? -1 : pick);
  show_selected_item_whole();
}

void MarketWindow::show_selected_item_whole() {
  _item_list->set_tooltip_text(_item_list->item_text(_item_list->selected()));
}

// Checks the item, the quantity and the price in that order, and stops at the first that fails
// with its own message, before anything is sent. Whether depot and gold suffice is not checked
// here; such a refusal comes back through _on_market_error().
void MarketWindow::on_create() {
  const int selected = _item_list->selected();
  if (selected < 0 || selected >= static_cast<int>(_item_names.size())) {
    _message->set_text("Select an item.");
    return;
  }
  const std::string& name = _item_names[static_cast<std::size_t>(selected)];
  if (name.empty()) {
    _message->set_text("Store items in your depot first.");
    return;
  }
  // As typed: a blank around the digits makes it no whole number.
  const std::int64_t quantity = whole_numbers::parse(_quantity->text()).value_or(0);
  // Text that cannot be read counts as 0, so it fails the same test below as a typed 0.
  const std::int64_t price = whole_numbers::parse(_price->text()).value_or(0);
  if (quantity < 1) {
    _message->set_text("Invalid quantity.");
    return;
  }
  if (price < 1) {
    _message->set_text("Invalid price.");
    return;
  }
  const std::string_view type =
      _type_list->selected() == 0 ? MarketSystem::OFFER_TYPE_SELL : MarketSystem::OFFER_TYPE_BUY;
  if (_client)
    _client->send_market_create_offer_request(std::string(type), name, quantity, price);
  // Removes the message of an earlier failed try. The fields keep their values, so a similar offer
  // can follow at once.
  _message->set_text({});
}

// The way to icons for the rows and the item list. It passes on to the cache only when a look-up
// can succeed, because the cache keeps a miss for good.
std::optional<MarketIconCache::Icon> MarketWindow::icon_for(const std::string& item_name) {
  // Without a screen nothing can be looked at yet: ask again later rather than remember none.
  if (item_name.empty() || !screen())
    return std::nullopt;
  return _icons.get(item_name);
}

// The finder behind _icons, run once per item name. An item without an icon path or without a
// loaded texture gives none, and the cache remembers that too. The texture is read only for its
// pixel size, from which the drawn size is worked out.
std::optional<MarketIconCache::Icon> MarketWindow::find_icon(const std::string& item_name) const {
  Screen* s = screen();
  if (!s)
    return std::nullopt;
  const std::string path = IconLookup::of(s).item_icon(item_name);
  if (path.empty())
    return std::nullopt;
  const Texture* tex = s->textures().get(path);
  if (!tex)
    return std::nullopt;
  return MarketIconCache::Icon{path, MarketIconCache::icon_size(tex->width, tex->height)};
}

} // namespace kasdor
