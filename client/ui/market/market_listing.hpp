#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// The market window's rules without the window: which offers a tab lists and in what order,
// what each row and history line reads, how many units a take asks for, and the sentence for
// each refusal. Offers and history entries are the dictionaries of a "market_data".
class MarketListing {
public:
  enum Tab { TAB_SELL = 0, TAB_BUY = 1, TAB_MINE = 2, TAB_HISTORY = 3 };

  // One line of the list: an offer with its action, or a bare text (action empty).
  struct Row {
    std::string text;
    std::string action; // "Buy", "Sell" or "Cancel"
    bool enabled = true;
    std::int64_t offer_id = -1;
    std::int64_t remaining = 0;
    std::string item_name;
  };

  // The rows of an offer tab (not History), filtered by `search` (trimmed, any case).
  static std::vector<Row> rows(Tab tab, const Array& offers, const Array& my_offers,
                               std::string_view search);
  static std::string history_line(const Dictionary& entry);
  // The units a take asks for: a whole number (trimmed) held within 1 and `remaining`, else all.
  static std::int64_t amount_to_take(std::string_view amount_text, std::int64_t remaining);
  static std::string reason_sentence(std::string_view code);
  static std::string gold_line(std::int64_t gold);
  static std::string depot_entry(std::string_view name, std::int64_t count);

  static std::string trim(std::string_view text);
  static std::string lower(std::string_view text);
};

} // namespace kasdor
