/*
 * Looks up the player's text for a refusal code in a small table, and reads typed numbers
 * strictly, reporting failure as an empty optional.
 */
#include "client/ui/npc/npc_reason_texts.hpp"

#include <array>
#include <charconv>
#include <utility>

namespace kasdor {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> REASON_TEXTS{{
    {"insufficient_gold", "Not enough gold in hand."},
    {"insufficient_funds", "Not enough gold in bank."},
    {"not_for_sale", "The merchant doesn't sell that item."},
    {"not_accepted", "The merchant doesn't buy that item."},
    {"inventory_full", "Backpack full."},
    {"vocation_not_offered", "This NPC doesn't teach that vocation."},
    {"invalid_hours", "You can buy between 1 and 24 hours."},
    {"no_mission", "I have no mission for you."},
}};

} // namespace

std::string NpcReasonTexts::for_reason(std::string_view reason) {
  for (const auto& [code, text] : REASON_TEXTS) {
    if (code == reason)
      return std::string(text);
  }
  // An unlisted code stays visible to the player: "too_far" becomes "Failed: too_far".
  return "Failed: " + std::string(reason);
}

std::optional<std::int64_t> NpcReasonTexts::parse_typed_int(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    // The sign is removed first because from_chars accepts a minus but no plus. Only one is taken,
    // so "+-5" fails the digit check.
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty())
    return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
  }
  // Parsed with the sign so that the most negative number still fits.
  std::string digits = (negative ? "-" : "") + std::string(text);
  std::int64_t value = 0;
  const char* first = digits.data();
  const char* last = first + digits.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // Digits alone can still overflow: "-9223372036854775808" is accepted, while
  // "9223372036854775808" is out of range and gives no number.
  if (ec != std::errc() || end != last)
    return std::nullopt;
  return value;
}

} // namespace kasdor
