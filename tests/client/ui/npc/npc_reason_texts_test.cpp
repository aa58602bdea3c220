// How the NPC panels read typed numbers: whole numbers only, within 64 bits.

#include <gtest/gtest.h>

#include <limits>

#include "client/ui/npc/npc_reason_texts.hpp"

namespace kasdor {
namespace {

// Each row pairs a typed text with the number it must yield, nullopt meaning rejected. The two
// 19-digit rows sit exactly on the 64-bit limits, so 9223372036854775808, one past the maximum,
// must be refused rather than wrapped or clamped.
TEST(NpcTypedNumbers, OnlyWholeNumbersWithin64BitsCount) {
  struct Row {
    const char* typed;
    std::optional<std::int64_t> value;
  };
  const Row rows[] = {
      {"50", 50},
      {"+7", 7},
      {"-5", -5},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {" 5", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"--5", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(NpcReasonTexts::parse_typed_int(row.typed), row.value);
    // A rejected text falls back to 0 here: "12a" gives nullopt above and 0 on this line.
    EXPECT_EQ(NpcReasonTexts::typed_int_or_zero(row.typed), row.value.value_or(0));
  }
}

} // namespace
} // namespace kasdor
