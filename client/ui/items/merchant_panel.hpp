#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/managers/inventory_manager.hpp"
#include "client/ui/npc/npc_panel_view.hpp"

namespace kasdor {

class GridBox;
class NetworkClient;

// The shop window of an NPC merchant (`MerchantPanel`): what the merchant sells in
// `MerchantBuyGrid`, what of the backpack it buys in `MerchantSellGrid`, each slot with its price
// badge, one "buy" or "sell" per press, the gold carried, a message line, "Market" and close.
// The server decides every sale; the player scene hands the panel what the replies say. The sell
// grid is rebuilt whenever the backpack is replaced, so a press always sells the item it shows.
class MerchantPanel : public NpcPanelView {
public:
  static constexpr const char* NAME = "MerchantPanel";
  static constexpr std::int64_t NO_NPC = -1;
  static constexpr int COLUMNS = 3;
  static constexpr int ROWS = 3;
  static constexpr Color PRICE_COLOR{1.0f, 0.85f, 0.2f, 1};

  struct Host {
    std::function<NetworkClient*()> network;
    InventoryManager* inventory = nullptr;
    ItemTooltipHooks tooltip;
    // The gold carried (the own character's bank_gold).
    std::function<std::int64_t()> gold;
    // The player scene's open_market.
    std::function<void(std::int64_t npc_id)> open_market;
  };

  MerchantPanel();
  void setup(Host host);

  // Remembers the NPC, clears the message, refreshes the gold line, asks for the price lists
  // ("shop") and shows the panel.
  void open(std::int64_t npc_id);
  // A successful reply with price lists: keeps both and rebuilds both grids.
  void on_shop_catalog_received(const Dictionary& reply);
  // "OK." (with the gold line and the sell grid refreshed) or the refusal's sentence.
  void on_trade_result(bool success, const std::string& text);

  void _on_buy_pressed(const std::string& item_name);
  void _on_sell_pressed(std::int64_t item_index);
  void refresh_gold_line();

  std::int64_t npc_id() const { return _npc_id; }
  const Dictionary& buy_prices() const { return _buy_prices; }
  const Dictionary& sell_prices() const { return _sell_prices; }
  GridBox* buy_grid() const { return _buy_grid; }
  GridBox* sell_grid() const { return _sell_grid; }
  Label* gold_label() const { return _gold; }
  Label* message_label() const { return _message; }
  Button* market_button() const { return _market; }
  Button* close_button() const { return _close; }

  // A price as a whole number ("12"); an entry that is no number shows 0.
  static std::int64_t price_of(const Dictionary& prices, const std::string& item_name);

private:
  void rebuild_buy_grid();
  void rebuild_sell_grid();
  void add_price_badge(Control& slot, std::int64_t price);
  void send(const std::string& action, const Dictionary& params);

  Host _host;
  std::int64_t _npc_id = NO_NPC;
  Dictionary _buy_prices;
  Dictionary _sell_prices;
  GridBox* _buy_grid = nullptr;
  GridBox* _sell_grid = nullptr;
  Label* _gold = nullptr;
  Label* _message = nullptr;
  Button* _market = nullptr;
  Button* _close = nullptr;
};

} // namespace kasdor
