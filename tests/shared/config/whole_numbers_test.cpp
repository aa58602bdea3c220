// Typed whole numbers: what counts as one, and that nothing typed can overflow or throw.

#include <gtest/gtest.h>

#include <optional>

#include "shared/config/whole_numbers.hpp"

namespace kasdor {
namespace {

struct ParseRow {
  const char* name;
  const char* text;
  // An empty optional means the text is refused, which keeps a refusal apart from a parsed 0: "0"
  // gives 0, while "" and "-" give nullopt.
  std::optional<std::int64_t> want;
};

TEST(WholeNumbersParse, AcceptsDigitsWithAnOptionalSignOnly) {
  // The two limits differ in size by one: 9223372036854775808 is refused without a sign but
  // accepted with a minus. A parser that reads the digits into a signed 64-bit value and negates
  // afterwards would fail on the smallest value.
  const ParseRow rows[] = {
      {"plain digits", "42", 42},
      {"leading zeros", "007", 7},
      {"minus sign", "-4", -4},
      {"plus sign", "+5", 5},
      {"zero", "0", 0},
      {"largest 64-bit value", "9223372036854775807", INT64_MAX},
      {"smallest 64-bit value", "-9223372036854775808", INT64_MIN},
      {"one past the largest", "9223372036854775808", std::nullopt},
      {"one past the smallest", "-9223372036854775809", std::nullopt},
      {"far beyond 64 bits", "123456789012345678901234567890", std::nullopt},
      {"empty", "", std::nullopt},
      {"sign alone", "-", std::nullopt},
      {"two signs", "+-5", std::nullopt},
      {"letters", "abc", std::nullopt},
      {"the word all", "all", std::nullopt},
      {"trailing blank", "5 ", std::nullopt},
      {"leading blank", " 5", std::nullopt},
      {"decimal point", "1.5", std::nullopt},
      {"exponent", "1e3", std::nullopt},
      {"hexadecimal", "0x10", std::nullopt},
      {"digits then letters", "12ab", std::nullopt},
  };
  for (const ParseRow& r : rows)
    EXPECT_EQ(whole_numbers::parse(r.text), r.want) << r.name;
}

TEST(WholeNumbersCheckedAdd, AddsWithinRangeAndRefusesAnOverflowUnchanged) {
  std::int64_t total = 40;
  EXPECT_TRUE(whole_numbers::checked_add(total, 2));
  EXPECT_EQ(total, 42);
  EXPECT_TRUE(whole_numbers::checked_add(total, -50));
  EXPECT_EQ(total, -8);

  // Starting one below the limit shows that reaching INT64_MAX exactly still counts as success;
  // only the next step is refused.
  std::int64_t top = INT64_MAX - 1;
  EXPECT_TRUE(whole_numbers::checked_add(top, 1));
  EXPECT_EQ(top, INT64_MAX);
  // Signed overflow is undefined in C++, so the range has to be checked before adding. The total
  // must keep its old value when false comes back.
  EXPECT_FALSE(whole_numbers::checked_add(top, 1));
  EXPECT_EQ(top, INT64_MAX);

  std::int64_t bottom = INT64_MIN;
  EXPECT_FALSE(whole_numbers::checked_add(bottom, -1));
  EXPECT_EQ(bottom, INT64_MIN);
}

} // namespace
} // namespace kasdor
