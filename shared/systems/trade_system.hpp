#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.hpp"
#include "shared/entities/trade_session.hpp"

namespace kasdor {

struct PlayerEntity;

// Face-to-face trade rules on one TradeSession and the two characters. While something is on
// offer it has left its owner's backpack or purse: what a side owns is its backpack plus its
// offer and its purse plus its escrow, and every operation only moves amounts between the two.
// Any successful change of an offer clears both confirmations. Nothing here sends, stores or
// reads a clock. Refusals change nothing (the activity time included).
class TradeSystem {
public:
  static constexpr std::string_view UID_KEY = "_trade_uid";

  static TradeSession create_session(std::int64_t session_id, std::int64_t a_entity_id,
                                     std::string a_name, std::int64_t b_entity_id,
                                     std::string b_name, std::int64_t now_ms);
  // "a", "b", or "" for an entity that takes no part.
  static std::string_view side_for(const TradeSession& trade, std::int64_t entity_id);
  static void accept(TradeSession& trade, std::int64_t now_ms);
  static bool is_timed_out(const TradeSession& trade, std::int64_t now_ms, std::int64_t timeout_ms);

  // A stack (no `slot`) goes on offer in part (quantity above 0) or whole (0 or less); a piece
  // always whole. "not_trading", "not_a_participant", "item_not_found", "invalid_quantity".
  // Success carries `trade_uid`.
  static Dictionary add_item(TradeSession& trade, std::string_view side, Array& backpack,
                             std::int64_t index, std::int64_t quantity, std::int64_t now_ms);
  // Takes an own offered entry back by the return rule. "not_trading", "item_not_found".
  static Dictionary remove_item(TradeSession& trade, std::string_view side, Array& backpack,
                                std::int64_t trade_uid, std::int64_t now_ms);
  // Sets (not adds to) the side's escrow, out of purse plus current escrow. "not_trading",
  // "not_a_participant", "invalid_quantity" (negative, more than there is, or a purse plus
  // escrow past the integer range).
  static Dictionary offer_gold(TradeSession& trade, std::string_view side, PlayerEntity& player,
                               std::int64_t amount, std::int64_t now_ms);
  static void confirm(TradeSession& trade, std::string_view side, std::int64_t now_ms);
  static bool both_confirmed(const TradeSession& trade);
  // Both sides get their escrow back; the trade ends CANCELLED with empty offers.
  static void cancel(TradeSession& trade, PlayerEntity& a, PlayerEntity& b);
  // What the side owns, laid onto a copy of its character: offer back by the return rule,
  // escrow back into the purse. This is the character a store must hold mid-trade.
  static void give_back(const TradeSession& trade, std::string_view side, PlayerEntity& owner);
  // Adds copies of the offered entries (without uid) by the backpack's rule under the slot
  // count; false at the first refusal, with the earlier ones left in target (use a copy).
  static bool try_transfer_into(const Array& offered, Array& target, std::int64_t capacity);
};

} // namespace kasdor
