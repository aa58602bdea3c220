/*
 * Moves items and gold between the characters and the offers held in a trade session. Adding,
 * removing and offering gold first check the state and the side, and touch nothing until every
 * check has passed; they then end in the same helper, which voids the confirmations. Removal,
 * cancelling and the stored mid-trade character share one way of putting entries back into a
 * backpack, which ignores capacity, while a transfer to the other side goes through the
 * inventory's capacity rule and may fail.
 */
#include "shared/systems/trade_system.hpp"

#include <utility>

#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/gold_system.hpp"
#include "shared/systems/inventory_system.hpp"

namespace kasdor {

namespace {

using State = TradeSession::State;

// The selectors below take every name but "a" for "b", so their callers test the name here first;
// the empty string from side_for would otherwise reach b's offer.
bool is_side(std::string_view side) { return side == "a" || side == "b"; }

Array& offer_of(TradeSession& trade, std::string_view side) {
  return side == "a" ? trade.items_a : trade.items_b;
}
const Array& offer_of(const TradeSession& trade, std::string_view side) {
  return side == "a" ? trade.items_a : trade.items_b;
}
std::int64_t& escrow_of(TradeSession& trade, std::string_view side) {
  return side == "a" ? trade.gold_a : trade.gold_b;
}

// A confirmation covers the offers as they stood when it was given, so after a change both sides
// have to confirm again.
void changed(TradeSession& trade, std::int64_t now_ms) {
  trade.confirmed_a = false;
  trade.confirmed_b = false;
  trade.last_activity_ms = now_ms;
}

// What came out of a backpack always goes back in, whatever room is left: a stack joins the
// first stack of its name, a piece (ammunition too) comes back as an entry of its own.
void force_return(Array& backpack, Dictionary entry) {
  // The uid has meaning only within the session's offers. The entry was passed by value, so the
  // offered original keeps its uid.
  entry.erase(TradeSystem::UID_KEY);
  if (!entry.has("slot")) {
    const std::string name = readers::read_string(entry, "name");
    for (Variant& held : backpack) {
      if (!held.is_dictionary() || held.as_dictionary().has("slot") ||
          readers::read_string(held.as_dictionary(), "name") != name) {
        continue;
      }
      Dictionary& stack = held.as_dictionary();
      std::int64_t sum = 0;
      // A sum past the integer range comes back as an entry of its own rather than wrap.
      if (__builtin_add_overflow(readers::read_int(stack, "quantity", 1),
                                 readers::read_int(entry, "quantity", 1), &sum)) {
        break;
      }
      // A held stack of 40 and a returned 3 become 43; a missing quantity counts as 1 on either
      // side.
      stack.set("quantity", sum);
      return;
    }
  }
  backpack.push_back(std::move(entry));
}

} // namespace

TradeSession TradeSystem::create_session(std::int64_t session_id, std::int64_t a_entity_id,
                                         std::string a_name, std::int64_t b_entity_id,
                                         std::string b_name, std::int64_t now_ms) {
  TradeSession trade;
  trade.session_id = session_id;
  trade.player_a_entity_id = a_entity_id;
  trade.player_a_name = std::move(a_name);
  trade.player_b_entity_id = b_entity_id;
  trade.player_b_name = std::move(b_name);
  trade.created_at_ms = now_ms;
  // Set from the start, so the timeout also runs for a session that has not been accepted yet.
  trade.last_activity_ms = now_ms;
  return trade;
}

std::string_view TradeSystem::side_for(const TradeSession& trade, std::int64_t entity_id) {
  if (entity_id == trade.player_a_entity_id)
    return "a";
  if (entity_id == trade.player_b_entity_id)
    return "b";
  return "";
}

// Opens the session to item and gold changes, which are refused in any other state. The state it
// had before is not consulted here.
void TradeSystem::accept(TradeSession& trade, std::int64_t now_ms) {
  trade.state = State::TRADING;
  trade.last_activity_ms = now_ms;
}

bool TradeSystem::is_timed_out(const TradeSession& trade, std::int64_t now_ms,
                               std::int64_t timeout_ms) {
  // The limit itself counts as timed out: last activity at 10000, now 70000 and a timeout of 60000
  // give true.
  return whole_numbers::subtract(now_ms, trade.last_activity_ms) >= timeout_ms;
}

Dictionary TradeSystem::add_item(TradeSession& trade, std::string_view side, Array& backpack,
                                 std::int64_t index, std::int64_t quantity, std::int64_t now_ms) {
  if (trade.state != State::TRADING)
    return SuccessResult::refuse("not_trading");
  if (!is_side(side))
    return SuccessResult::refuse("not_a_participant");
  if (index < 0 || index >= static_cast<std::int64_t>(backpack.size()) ||
      !backpack[static_cast<std::size_t>(index)].is_dictionary()) {
    return SuccessResult::refuse("item_not_found");
  }
  const auto at = backpack.begin() + static_cast<std::ptrdiff_t>(index);
  Dictionary& entry = at->as_dictionary();
  const std::int64_t held = readers::read_int(entry, "quantity", 1);
  const bool whole_piece = entry.has("slot");
  // Of a stack of 10, a quantity of 4 offers 4 and leaves 6, 0 offers all 10, and 12 is refused
  // below. For a piece the requested quantity is ignored.
  const std::int64_t offered = whole_piece ? held : (quantity > 0 ? quantity : held);
  if (!whole_piece && (offered <= 0 || offered > held))
    return SuccessResult::refuse("invalid_quantity");

  // Copied before the backpack changes, because the reference dies with the erase below.
  Dictionary copy = entry;
  copy.set("quantity", offered);
  // Drawn after the last refusal, from a counter of the session, so that equal entries on offer
  // can be told apart and removed even when their positions have shifted.
  const std::int64_t uid = trade.next_offer_uid++;
  copy.set(UID_KEY, uid);
  if (!whole_piece && offered < held) {
    entry.set("quantity", held - offered);
  } else {
    backpack.erase(at);
  }
  offer_of(trade, side).push_back(std::move(copy));
  changed(trade, now_ms);
  return SuccessResult::ok({{"trade_uid", uid}});
}

Dictionary TradeSystem::remove_item(TradeSession& trade, std::string_view side, Array& backpack,
                                    std::int64_t trade_uid, std::int64_t now_ms) {
  if (trade.state != State::TRADING)
    return SuccessResult::refuse("not_trading");
  if (!is_side(side))
    return SuccessResult::refuse("item_not_found");
  Array& offer = offer_of(trade, side);
  for (auto it = offer.begin(); it != offer.end(); ++it) {
    if (!it->is_dictionary() || readers::read_int(it->as_dictionary(), UID_KEY, -1) != trade_uid)
      continue;
    force_return(backpack, it->as_dictionary());
    // The entry must already be back in the backpack, since the erase destroys it. It also
    // invalidates the iterator, so the function returns without looping on.
    offer.erase(it);
    changed(trade, now_ms);
    return SuccessResult::ok();
  }
  return SuccessResult::refuse("item_not_found");
}

Dictionary TradeSystem::offer_gold(TradeSession& trade, std::string_view side, PlayerEntity& player,
                                   std::int64_t amount, std::int64_t now_ms) {
  if (trade.state != State::TRADING)
    return SuccessResult::refuse("not_trading");
  if (!is_side(side))
    return SuccessResult::refuse("not_a_participant");
  std::int64_t& escrow = escrow_of(trade, side);
  // What the side may offer: its purse with the escrow already on offer taken back.
  std::int64_t available = player.gold;
  // The escrow is credited to a local copy, so a refusal leaves the purse as it was.
  if (amount < 0 || !GoldSystem::credit(available, escrow) || amount > available)
    return SuccessResult::refuse("invalid_quantity");
  // With 70 in the purse and 30 in escrow, 100 are available; a new amount of 50 leaves 50 in
  // each. An amount of 0 takes the whole escrow back.
  player.gold = available - amount;
  escrow = amount;
  changed(trade, now_ms);
  return SuccessResult::ok();
}

void TradeSystem::confirm(TradeSession& trade, std::string_view side, std::int64_t now_ms) {
  if (side == "a") {
    trade.confirmed_a = true;
  } else {
    trade.confirmed_b = true;
  }
  trade.last_activity_ms = now_ms;
}

bool TradeSystem::both_confirmed(const TradeSession& trade) {
  return trade.confirmed_a && trade.confirmed_b;
}

// Leaves the trade untouched, so the goods then stand in both places. The owner must therefore be
// a copy, or the offers must be emptied right after, as cancel does.
void TradeSystem::give_back(const TradeSession& trade, std::string_view side, PlayerEntity& owner) {
  if (!is_side(side))
    return;
  owner.gold = whole_numbers::add(owner.gold, side == "a" ? trade.gold_a : trade.gold_b);
  for (const Variant& entry : offer_of(trade, side)) {
    if (entry.is_dictionary())
      force_return(owner.items, entry.as_dictionary());
  }
}

void TradeSystem::cancel(TradeSession& trade, PlayerEntity& a, PlayerEntity& b) {
  give_back(trade, "a", a);
  give_back(trade, "b", b);
  // Emptied once both sides have their goods back, so a second cancel returns nothing twice.
  trade.gold_a = 0;
  trade.gold_b = 0;
  trade.items_a.clear();
  trade.items_b.clear();
  trade.state = State::CANCELLED;
}

bool TradeSystem::try_transfer_into(const Array& offered, Array& target, std::int64_t capacity) {
  for (const Variant& entry : offered) {
    // A malformed entry fails the whole transfer here, whereas give_back passes over it.
    if (!entry.is_dictionary())
      return false;
    Dictionary copy = entry.as_dictionary();
    copy.erase(UID_KEY);
    if (!InventorySystem::add_item(target, capacity, copy))
      return false;
  }
  return true;
}

} // namespace kasdor
