#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kasdor {

// What the trade panel writes: the sentence for each refusal or cancel code and its lines.
class TradeTexts {
public:
  // The sentence for a "trade_error" reason or a "trade_cancelled" reason.
  static std::string reason_sentence(std::string_view code);
  static std::string invitation_line(std::string_view asker_name);
  static std::string title(std::string_view other_name);
  static std::string gold_line(std::int64_t own_gold, std::string_view other_name,
                               std::int64_t other_gold);
  static std::string confirmation_line(bool own_confirmed, std::string_view other_name,
                                       bool other_confirmed);
  static std::string cancelled_notice(std::string_view code);
};

} // namespace kasdor
