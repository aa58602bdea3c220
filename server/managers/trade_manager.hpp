#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// Face-to-face trade on the game server: the eight "trade_..." requests, each answered as
// "trade_error" {ok, reason | session_id}, the pushes "trade_request_received", "trade_state",
// "trade_cancelled" and "trade_completed", and the idle and presence checks of the world tick.
// Every trade lives in World::active_trades; the rules are TradeSystem's. A completed swap
// writes both characters as one group and changes them only once it is committed; a swap the
// store did not write cancels the trade with "storage_error". Every cancellation gives the
// escrow back, to the character's stored record should its entity be gone from the world.
class TradeManager {
public:
  static constexpr std::int64_t TRADE_TIMEOUT_MS = 60000;

  // {target_id}: "invalid_target", "already_trading", "target_not_found", "target_busy", then
  // the pair check ("player_dead", "different_map", "too_far").
  static Dictionary handle_request_send(World& world, ClientConnection& connection,
                                        const Dictionary& payload);
  // "no_pending_request", "not_recipient", "requester_offline", then the pair check; the last
  // four also cancel the trade.
  static Dictionary handle_accept(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
  static Dictionary handle_decline(World& world, ClientConnection& connection,
                                   const Dictionary& payload);
  // {item_index, quantity (0: all)}.
  static Dictionary handle_add_item(World& world, ClientConnection& connection,
                                    const Dictionary& payload);
  // {trade_uid}.
  static Dictionary handle_remove_item(World& world, ClientConnection& connection,
                                       const Dictionary& payload);
  // {amount}: the new escrow, replacing the previous one.
  static Dictionary handle_offer_gold(World& world, ClientConnection& connection,
                                      const Dictionary& payload);
  // The second confirmation runs the swap: "player_offline", the pair check, "no_space_a",
  // "no_space_b" (a purse past the integer range too) or "storage_error" cancel the trade.
  static Dictionary handle_confirm(World& world, ClientConnection& connection,
                                   const Dictionary& payload);
  static Dictionary handle_cancel(World& world, ClientConnection& connection,
                                  const Dictionary& payload);

  // Once per world tick: time-outs of every trade, presence and pair checks of open ones.
  static void tick_active_trades(World& world, std::int64_t now_ms);
  // Cancels the entity's trade, if any, giving both sides back their offers.
  static void cancel_trade_for_entity(World& world, std::int64_t entity_id,
                                      std::string_view reason);
  // A participant died: its open trade ends at once with "player_dead", so that the offer is back
  // in its backpack before anything of the death is settled. A pending invitation stays, as at
  // the tick (the accept checks it).
  static void cancel_open_trade_on_death(World& world, std::int64_t entity_id);
};

} // namespace kasdor
