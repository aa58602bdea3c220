#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/ui/hud/panel_ports.hpp"
#include "client/ui/kit/hud_panel.hpp"
#include "engine/control.hpp"
#include "platform/variant.hpp"

namespace kasdor {

class Button;
class GridBox;
class InventoryManager;
class Label;
class NetworkClient;
class Panel;
class PlayerScene;
class TextField;
class TooltipManager;

// Face-to-face trade on the client: the invitation popup of the invited player and the trade
// window of both players. It sends the trade requests and mirrors the server's pushes; the
// server decides everything. Built in code when it enters the interface; the two windows are
// attached beside it in the same layer at the end of that frame, and the panel itself takes no
// pointer input.
class TradePanel : public Control, public HudPanel, public TradeRequester {
public:
  static constexpr Vector2 WINDOW_SIZE{220, 174};
  static constexpr Vector2 POPUP_SIZE{150, 40};
  static constexpr int OFFER_COLUMNS = 3;
  static constexpr int BACKPACK_COLUMNS = 7;
  static constexpr const char* ALREADY_TRADING = "You are already trading.";
  static constexpr const char* COMPLETED = "Trade completed!";

  // `client` is the link it listens to and sends through (null: it sends nothing).
  explicit TradePanel(NetworkClient* client);
  ~TradePanel() override;

  // Set by the player scene before the panel enters the interface.
  PlayerScene* player = nullptr;
  InventoryManager* inventory_manager = nullptr;
  TooltipManager* tooltip_manager = nullptr;

  // The player information popup's "Trade": "" when the request went out, else why not.
  std::string request_trade(std::int64_t target_id) override;

  // HudPanel: hides the trade window only; the trade goes on.
  void close() override;
  void set_ui_opacity(float alpha) override;

  // The link's pushes and replies.
  void _on_trade_request_received(const Dictionary& payload);
  void _on_trade_state(const Dictionary& payload);
  void _on_trade_cancelled(const Dictionary& payload);
  void _on_trade_completed(const Dictionary& payload);
  void _on_trade_error(const Dictionary& payload);
  void _on_inventory_changed();

  std::int64_t session_id() const { return _session_id; }
  Panel& window() const { return *_window; }
  Panel& popup() const { return *_popup; }
  Label& popup_line() const { return *_popup_line; }
  Label& title_label() const { return *_title; }
  Label& gold_line() const { return *_gold_line; }
  Label& confirmation_line() const { return *_confirm_line; }
  Label& message_line() const { return *_message; }
  TextField& quantity_field() const { return *_quantity; }
  TextField& gold_field() const { return *_gold; }
  GridBox& own_offer_grid() const { return *_own_grid; }
  GridBox& their_offer_grid() const { return *_their_grid; }
  GridBox& backpack_grid() const { return *_backpack_grid; }
  Button& accept_button() const { return *_accept; }
  Button& decline_button() const { return *_decline; }
  Button& gold_ok_button() const { return *_gold_ok; }
  Button& confirm_button() const { return *_confirm; }
  Button& cancel_button() const { return *_cancel; }

protected:
  void on_ready() override;

private:
  void build_popup();
  void build_window();
  void connect_link();
  void refresh_window();
  void rebuild_offer_grid(GridBox& grid, const Array& entries, bool own);
  void rebuild_backpack_grid();
  std::shared_ptr<Button> make_slot(const Dictionary& entry, std::function<void()> action);
  void apply_wallet_and_backpack(const Dictionary& payload);
  void reset();
  void notify(const std::string& text);
  void on_accept();
  void on_decline();
  void on_gold_ok();
  void on_confirm();
  void on_cancel();
  void offer_backpack_entry(std::int64_t index);

  NetworkClient* _client;
  std::shared_ptr<Panel> _popup_owned;
  std::shared_ptr<Panel> _window_owned;
  Panel* _popup = nullptr;
  Panel* _window = nullptr;
  Label* _popup_line = nullptr;
  Label* _title = nullptr;
  Label* _gold_line = nullptr;
  Label* _confirm_line = nullptr;
  Label* _message = nullptr;
  TextField* _quantity = nullptr;
  TextField* _gold = nullptr;
  GridBox* _own_grid = nullptr;
  GridBox* _their_grid = nullptr;
  GridBox* _backpack_grid = nullptr;
  Button* _accept = nullptr;
  Button* _decline = nullptr;
  Button* _gold_ok = nullptr;
  Button* _confirm = nullptr;
  Button* _cancel = nullptr;

  // The last known trade, copied from the last "trade_state".
  std::int64_t _session_id = -1;
  std::string _other_name;
  Array _items_mine;
  Array _items_theirs;
  std::int64_t _gold_mine = 0;
  std::int64_t _gold_theirs = 0;
  bool _confirmed_mine = false;
  bool _confirmed_theirs = false;
  bool _built = false;
};

} // namespace kasdor
