#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/kit/hud_panel.hpp"
#include "client/ui/market/market_icon_cache.hpp"
#include "client/ui/market/market_listing.hpp"
#include "engine/panel.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class Label;
class NetworkClient;
class OptionList;
class PlayerScene;
class ScrollArea;
class TextField;

// The market as the player sees it at a merchant: four tabs of offers and history, a search, an
// amount to take, a row to create offers and a message line for the server's refusals. It shows
// what the last "market_data" held and decides nothing but its own input fields. Built at once,
// in code, hidden until opened; the data is kept while hidden and shown at the next opening.
class MarketWindow : public Panel, public HudPanel {
public:
  static constexpr int TAB_SELL = MarketListing::TAB_SELL;
  static constexpr int TAB_BUY = MarketListing::TAB_BUY;
  static constexpr int TAB_MINE = MarketListing::TAB_MINE;
  static constexpr int TAB_HISTORY = MarketListing::TAB_HISTORY;
  static constexpr int ICON_SIZE = MarketIconCache::ICON_SIZE;
  static constexpr Vector2 WINDOW_SIZE{244, 174};
  static constexpr float ROW_HEIGHT = 13;
  static constexpr float TEXT_ROW_HEIGHT = 10;
  static constexpr const char* DEPOT_EMPTY = "(depot empty)";

  // `client` is the link it listens to and sends through (null: it sends nothing).
  explicit MarketWindow(NetworkClient* client);
  ~MarketWindow() override;

  PlayerScene* player = nullptr;

  void open(std::int64_t npc_id);
  // HudPanel.
  void close() override;
  void set_ui_opacity(float alpha) override;
  bool is_open() const { return visible(); }

  void _on_market_data(const Dictionary& payload);
  void _on_market_error(const Dictionary& payload);
  void select_tab(int tab);

  std::int64_t npc_id() const { return _npc_id; }
  int current_tab() const { return _tab; }
  Label& gold_label() const { return *_gold_label; }
  Label& message_line() const { return *_message; }
  TextField& search_field() const { return *_search; }
  TextField& amount_field() const { return *_amount; }
  OptionList& offer_type_list() const { return *_type_list; }
  OptionList& item_list() const { return *_item_list; }
  TextField& quantity_field() const { return *_quantity; }
  TextField& price_field() const { return *_price; }
  Button& create_button() const { return *_create; }
  Button& close_button() const { return *_close; }
  Button& tab_button(int tab) const { return *_tabs[static_cast<std::size_t>(tab)]; }
  Control& rows() const { return *_rows; }
  ScrollArea& rows_scroll() const { return *_rows_scroll; }
  const std::vector<MarketListing::Row>& listed_rows() const { return _listed; }
  // The item name that each entry of the create row's item list carries ("" for none).
  const std::vector<std::string>& item_list_names() const { return _item_names; }
  MarketIconCache& icons() { return _icons; }

  // Rebuilds the list of rows from the kept data (the tab, the search). Only the rows in view
  // are children of rows(); listed_rows() holds them all. Fresh data keeps the place in the
  // list; a tab or a search starts at its top.
  void rebuild_rows(bool keep_scroll = false);
  void refill_item_list();
  void on_create();

private:
  void build();
  void mark_current_tab();
  // Only the rows in view (and a few around) are nodes; the rest wait in _listed.
  void show_rows_in_view(bool force);
  // The item list's tooltip holds the selected entry as the list shows it, however it is cut.
  void show_selected_item_whole();
  void add_text_row(const MarketListing::Row& row, float y);
  void add_offer_row(const MarketListing::Row& row, float y);
  void take_offer(std::int64_t offer_id, std::int64_t remaining);
  std::optional<MarketIconCache::Icon> icon_for(const std::string& item_name);
  std::optional<MarketIconCache::Icon> find_icon(const std::string& item_name) const;

  NetworkClient* _client;
  std::int64_t _npc_id = -1;
  int _tab = TAB_SELL;
  Array _offers;
  Array _my_offers;
  Array _history;
  std::int64_t _gold = 0;
  Dictionary _depot_counts;
  MarketIconCache _icons;
  std::vector<std::string> _item_names;
  std::vector<MarketListing::Row> _listed;
  float _pitch = ROW_HEIGHT + 1;
  int _first_shown = -1;
  int _last_shown = -1;

  Label* _gold_label = nullptr;
  Button* _close = nullptr;
  std::vector<Button*> _tabs;
  TextField* _search = nullptr;
  TextField* _amount = nullptr;
  ScrollArea* _rows_scroll = nullptr;
  Control* _rows = nullptr;
  OptionList* _type_list = nullptr;
  OptionList* _item_list = nullptr;
  TextField* _quantity = nullptr;
  TextField* _price = nullptr;
  Button* _create = nullptr;
  Label* _message = nullptr;
};

} // namespace kasdor
