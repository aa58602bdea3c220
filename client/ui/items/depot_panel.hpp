#pragma once

#include <cstdint>
#include <functional>

#include "client/managers/inventory_manager.hpp"
#include "client/ui/npc/npc_panel_view.hpp"

namespace kasdor {

class GridBox;
class NetworkClient;

// The depot at a depot NPC (`DepotPanel` on the HUD layer): the backpack in `DepositGrid`, the
// depot in `WithdrawGrid`. A press on a backpack item asks to deposit it, one on a depot item to
// withdraw it; both grids change only when the server's answer comes, also while hidden. The
// deposit grid is rebuilt whenever the backpack is replaced, so a press always sends the index
// of the item it shows.
class DepotPanel : public NpcPanelView {
public:
  static constexpr const char* NAME = "DepotPanel";
  static constexpr int COLUMNS = 3;
  static constexpr int ROWS = 4;
  // The server sends the first 100 entries of the sorted depot; a longer list is cut there.
  static constexpr std::size_t MAX_SHOWN = 100;

  DepotPanel();

  // Where the requests go (null: nothing is sent), the backpack and the tooltip of the slots.
  void setup(std::function<NetworkClient*()> network, InventoryManager* inventory,
             ItemTooltipHooks tooltip);

  // Clears the message line, sends "depot_open" and shows the panel at once.
  void open(std::int64_t npc_id);
  // "depot_content".
  void on_content_received(const Dictionary& payload);
  // "depot_update": applied, then "OK.".
  void on_update_received(const Dictionary& payload);
  // "depot_error": its sentence, only while shown.
  void on_error_received(const Dictionary& payload);

  // The sentence of a depot refusal.
  static const char* reason_text(const std::string& reason);

  const Array& backpack_list() const { return _backpack; }
  const Array& depot_list() const { return _depot; }
  GridBox* deposit_grid() const { return _deposit_grid; }
  GridBox* withdraw_grid() const { return _withdraw_grid; }
  Label* message_label() const { return _message; }
  Button* close_button() const { return _close; }

private:
  void apply(const Dictionary& payload);
  void rebuild_deposit_grid();
  void rebuild_withdraw_grid();
  NetworkClient* network() const { return _network ? _network() : nullptr; }

  std::function<NetworkClient*()> _network;
  InventoryManager* _inventory = nullptr;
  ItemTooltipHooks _tooltip;
  Array _backpack;
  Array _depot;
  GridBox* _deposit_grid = nullptr;
  GridBox* _withdraw_grid = nullptr;
  Label* _message = nullptr;
  Button* _close = nullptr;
};

} // namespace kasdor
