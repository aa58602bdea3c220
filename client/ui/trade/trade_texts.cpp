/*
 * Turns trade codes and values into the English lines of the trade panel. Reason codes are looked
 * up in one fixed table, and the cancel notice reuses that lookup, so a new code needs only a new
 * row. The functions keep no state and return strings of their own.
 */
#include "client/ui/trade/trade_texts.hpp"

#include <utility>

namespace kasdor {

namespace {

// Several codes may share a sentence: no_space_a and no_space_b do not tell the reader whose
// backpack is full.
constexpr std::pair<std::string_view, std::string_view> SENTENCES[] = {
    {"invalid_target", "Invalid target."},
    {"already_trading", "You are already trading."},
    {"target_not_found", "Player not found."},
    {"target_busy", "Player is already trading with someone else."},
    {"player_dead", "One of the players is dead."},
    {"different_map", "Players are on different maps."},
    {"too_far", "Players are too far from each other."},
    {"requester_offline", "The other player disconnected."},
    {"player_offline", "The other player disconnected."},
    {"not_recipient", "Only the invite recipient can accept."},
    {"no_pending_request", "No active trade."},
    {"no_active_trade", "No active trade."},
    {"not_trading", "The trade has not been accepted yet."},
    {"not_a_participant", "You are not part of this trade."},
    {"item_not_found", "Item not found."},
    {"invalid_quantity", "Invalid quantity."},
    {"no_space_a", "Not enough space in backpack."},
    {"no_space_b", "Not enough space in backpack."},
    {"declined", "Invite declined."},
    {"cancelled_by_player", "Cancelled."},
    {"timeout", "Timed out."},
    {"disconnect", "The other player disconnected."},
};

const char* mark(bool confirmed) { return confirmed ? "OK" : "..."; }

} // namespace

// Scans for an exact, case-sensitive match and copies the sentence out.
std::string TradeTexts::reason_sentence(std::string_view code) {
  for (const auto& [c, sentence] : SENTENCES)
    if (c == code)
      return std::string(sentence);
  // An unlisted code stays visible: "foo" gives "Error: foo".
  return "Error: " + std::string(code);
}

std::string TradeTexts::invitation_line(std::string_view asker_name) {
  return std::string(asker_name) + " wants to trade with you.";
}

std::string TradeTexts::title(std::string_view other_name) {
  return "Trading with " + std::string(other_name);
}

// With 50, "Ana" and 0: "Gold offered -- you: 50 | Ana: 0".
std::string TradeTexts::gold_line(std::int64_t own_gold, std::string_view other_name,
                                  std::int64_t other_gold) {
  return "Gold offered -- you: " + std::to_string(own_gold) + " | " + std::string(other_name) +
         ": " + std::to_string(other_gold);
}

// With true, "Ana" and false: "You: OK | Ana: ...".
std::string TradeTexts::confirmation_line(bool own_confirmed, std::string_view other_name,
                                          bool other_confirmed) {
  return std::string("You: ") + mark(own_confirmed) + " | " + std::string(other_name) + ": " +
         mark(other_confirmed);
}

// "timeout" gives "Trade cancelled: Timed out."
std::string TradeTexts::cancelled_notice(std::string_view code) {
  return "Trade cancelled: " + reason_sentence(code);
}

} // namespace kasdor
