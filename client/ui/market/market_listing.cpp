/*
 * Turns the server's offer and history dictionaries into the texts and row data that the market
 * window shows. rows() does the main work in a fixed path: it chooses the offers of a tab, sorts
 * them, filters by the search text, marks the player's own and builds one Row each. The other
 * functions are small rules for amounts, refusals and labels. Nothing is kept between calls, so
 * each result depends on the arguments and constant tables alone.
 */
#include "client/ui/market/market_listing.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/readers.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/systems/market_system.hpp"

namespace kasdor {

namespace {

constexpr std::pair<std::string_view, std::string_view> SENTENCES[] = {
    {"npc_not_found", "Talk to a merchant to use the Market."},
    {"item_not_marketable", "This item can't be traded on the Market."},
    {"not_enough_items", "Not enough of that item in your depot."},
    {"insufficient_gold", "Not enough gold."},
    {"invalid_quantity", "Invalid quantity."},
    {"invalid_price", "Invalid price."},
    {"too_many_offers", "You have too many active offers."},
    {"offer_not_found", "That offer no longer exists."},
    {"own_offer", "You can't accept your own offer."},
    {"not_your_offer", "That offer isn't yours."},
    {"invalid_offer_type", "Invalid offer."},
    {"invalid_item", "Invalid offer."},
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string offer_text(const Dictionary& offer) {
  return std::to_string(readers::read_int(offer, "remaining")) + "x " +
         readers::read_string(offer, "item_name") + " @ " +
         std::to_string(readers::read_int(offer, "unit_price")) + " gold";
}

} // namespace

std::string MarketListing::trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

// Changes only A to Z and leaves other bytes alone, so the bytes of a UTF-8 letter outside ASCII
// stay intact.
std::string MarketListing::lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<MarketListing::Row>
MarketListing::rows(Tab tab, const Array& offers, const Array& my_offers, std::string_view search) {
  // Pointers into the two arrays, so sorting and filtering copy no dictionaries. They are used
  // only within this call, while the arrays stay unchanged.
  std::vector<const Dictionary*> chosen;
  if (tab == TAB_MINE) {
    for (const Variant& v : my_offers)
      if (v.is_dictionary())
        chosen.push_back(&v.as_dictionary());
  } else if (tab == TAB_SELL || tab == TAB_BUY) {
    const std::string_view type =
        tab == TAB_SELL ? MarketSystem::OFFER_TYPE_SELL : MarketSystem::OFFER_TYPE_BUY;
    for (const Variant& v : offers)
      if (v.is_dictionary() && readers::read_string(v.as_dictionary(), "offer_type") == type)
        chosen.push_back(&v.as_dictionary());
    // Best price first for the player: the cheapest sell offer, the highest buy offer. The sort is
    // stable, so offers at equal prices keep the order in which they arrived.
    std::stable_sort(chosen.begin(), chosen.end(), [tab](const Dictionary* a, const Dictionary* b) {
      const std::int64_t pa = readers::read_int(*a, "unit_price");
      const std::int64_t pb = readers::read_int(*b, "unit_price");
      return tab == TAB_SELL ? pa < pb : pa > pb;
    });
  }

  const std::string needle = lower(trim(search));
  if (!needle.empty())
    std::erase_if(chosen, [&](const Dictionary* o) {
      return lower(readers::read_string(*o, "item_name")).find(needle) == std::string::npos;
    });

  // The ids of the player's offers, used to mark them in the two public tabs. My Offers holds
  // nothing else and needs no marks.
  std::unordered_set<std::int64_t> own_ids;
  if (tab != TAB_MINE)
    for (const Variant& v : my_offers)
      if (v.is_dictionary())
        if (auto id = readers::opt_int(v.as_dictionary(), "offer_id"))
          own_ids.insert(*id);

  std::vector<Row> out;
  out.reserve(chosen.size());
  for (const Dictionary* o : chosen) {
    Row r;
    r.text = offer_text(*o);
    r.offer_id = readers::read_int(*o, "offer_id", -1);
    r.remaining = readers::read_int(*o, "remaining");
    r.item_name = readers::read_string(*o, "item_name");
    if (tab == TAB_MINE) {
      r.text = "[" + readers::read_string(*o, "offer_type") + "] " + r.text;
      r.action = "Cancel";
    } else {
      // Read as an optional rather than with the -1 used above, so an offer without an id is not
      // taken for the player's own.
      const auto id = readers::opt_int(*o, "offer_id");
      const bool own = id && own_ids.count(*id) > 0;
      if (own)
        r.text += " (yours)";
      // The button names the player's side of the trade: a sell offer is answered by buying. On
      // the player's own offers it is disabled.
      r.action = tab == TAB_SELL ? "Buy" : "Sell";
      r.enabled = !own;
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::string MarketListing::history_line(const Dictionary& e) {
  auto n = [&](std::string_view key) { return std::to_string(readers::read_int(e, key)); };
  auto s = [&](std::string_view key) { return readers::read_string(e, key, "?"); };
  return n("quantity") + "x " + s("item_name") + " @ " + n("unit_price") + " = " + n("total") +
         " gold (fee " + n("fee") + ") -- " + s("seller_name") + " -> " + s("buyer_name");
}

// With 3 units left, a typed 5 takes 3, a typed 2 takes 2 and a typed 0 takes 1. Text that is no
// whole number takes all 3.
std::int64_t MarketListing::amount_to_take(std::string_view amount_text, std::int64_t remaining) {
  const std::optional<std::int64_t> typed = whole_numbers::parse(trim(amount_text));
  if (!typed)
    return remaining;
  return std::max<std::int64_t>(1, std::min(*typed, remaining));
}

std::string MarketListing::reason_sentence(std::string_view code) {
  for (const auto& [c, sentence] : SENTENCES)
    if (c == code)
      return std::string(sentence);
  // A code without a sentence is shown itself, so an unfamiliar refusal can still be recognised.
  return "Market request failed (" + std::string(code) + ").";
}

std::string MarketListing::gold_line(std::int64_t gold) { return "Gold: " + std::to_string(gold); }

std::string MarketListing::depot_entry(std::string_view name, std::int64_t count) {
  return std::string(name) + " (x" + std::to_string(count) + ")";
}

} // namespace kasdor
