/*
 * Covers the text helpers: UTF-8 decoding and encoding, name comparison, and two ways of trimming.
 * Most cases sit in tables whose first field names the row in a failure message. The helpers are
 * called directly and share no state between tests.
 */
#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace kasdor {
namespace {

TEST(Text, DecodingNeverFailsAndMarksEachBadByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string code_points;
  };
  constexpr char32_t R = text::REPLACEMENT_CHARACTER;
  // Each bad byte gives its own marker, so the cut pair E2 82 gives two. C1 81 would spell 0x41, a
  // plain "A" in two bytes; F4 90 80 80 would be 0x110000, one past the limit; ED B0 80 would be
  // the surrogate 0xDC00. The literal after \x80 is split because "b" would otherwise be read as
  // another hex digit.
  const Case cases[] = {
      {"ASCII", "ab", U"ab"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       U"\u00E9\u20AC\U0001F600"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       {U'a', R, U'b'}},
      {"a sequence cut by the end", "\xE2\x82", {R, R}},
      {"an overlong encoding", "\xC1\x81", {R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"a surrogate", "\xED\xB0\x80", {R, R, R}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got = text::decode_utf8(c.bytes);
    EXPECT_EQ(std::u32string(got.begin(), got.end()), c.code_points) << c.what;
    std::string again;
    for (char32_t cp : got)
      text::append_utf8(again, cp);
    // A marker is encoded as an ordinary character, so decoding a second time must change nothing.
    EXPECT_EQ(text::decode_utf8(again), got) << c.what << ": re-encoding is valid";
  }
}

TEST(Text, NamesCompareWithAsciiFoldingOnly) {
  EXPECT_TRUE(text::equals_ignoring_case("Bob", "bOB"));
  EXPECT_FALSE(text::equals_ignoring_case("Bob", "Bo"));
  EXPECT_FALSE(text::equals_ignoring_case("\xC3\x89", "\xC3\xA9")); // É and é stay apart
  // These two differ only by 0x20, as upper and lower case letters do, so folding must check for a
  // letter before changing that bit.
  EXPECT_FALSE(text::equals_ignoring_case("[", "{"));               // not letters
  EXPECT_TRUE(text::equals_ignoring_case("", ""));
}

TEST(Text, TrimControlsTakesLowBytesOffBothEndsOnly) {
  struct Case {
    const char* what;
    std::string raw;
    std::string_view trimmed;
  };
  // Rows with a NUL byte pass an explicit length, because building a string from a bare literal
  // would stop at the first NUL. Bytes above 127 are negative where char is signed, so a plain
  // signed comparison with a space would wrongly trim them.
  const Case cases[] = {
      {"spaces and tabs", " \tBob \r\n", "Bob"},
      {"inner spaces stay", "  Old Bob ", "Old Bob"},
      {"NUL and other controls",
       std::string("\0\x1F"
                   "Bob\x01",
                   6),
       "Bob"},
      {"nothing but low bytes", std::string("\0 \t", 3), ""},
      {"bytes above 127 stay", "\xC3\xA9 ", "\xC3\xA9"},
      {"empty", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::trim_controls(c.raw), c.trimmed) << c.what;
}

// Narrower than trim_controls, which would also take off the \x01 and \x1F that stay here.
TEST(Text, TrimWhitespaceTakesOnlyWhiteSpaceOffBothEnds) {
  struct Case {
    const char* what;
    std::string raw;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"space, tab, line ends, vertical tab, form feed", " \t\r\n\v\fSword\f\v\n\r\t ", "Sword"},
      {"inner spaces stay", "  Spike Sword ", "Spike Sword"},
      {"other control bytes stay", "\x01Sword\x1F", "\x01Sword\x1F"},
      {"nothing but white space", " \t\n", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::trim_whitespace(c.raw), c.trimmed) << c.what;
}

} // namespace
} // namespace kasdor
