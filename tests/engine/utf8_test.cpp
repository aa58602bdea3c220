// Text editing counts characters by the same rule as the servers' name checks.

#include "engine/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.hpp"

namespace kasdor {
namespace {

// The expected count for a row, and what is left once its bad and control bytes are dropped.
struct Row {
  const char* name;
  std::string bytes;
  std::size_t characters;
  std::string sanitized;
};

TEST(Utf8, CountsAndCleansCharactersAsTheDecoderDoes) {
  // A byte that belongs to no valid character counts as one character of its own: a, E2, 82 gives
  // 3. The surrogate literal is split because a following b would be read as a hex digit.
  const Row rows[] = {
      {"ascii", "Bob", 3, "Bob"},
      {"two_three_and_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"two_byte_overlong", "\xC1\x81", 2, ""},
      {"three_byte_overlong", "\xE0\x81\x81", 3, ""},
      {"four_byte_overlong", "\xF0\x81\x81\x81", 4, ""},
      {"surrogate",
       "a\xED\xB0\x80"
       "b",
       5, "ab"},
      {"past_u10ffff", "\xF4\x90\x80\x80", 4, ""},
      {"cut_by_the_end", "a\xE2\x82", 3, "a"},
      {"control_bytes_dropped_by_sanitize", "a\tb\x7F", 4, "ab"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(utf8::length(r.bytes), r.characters);
    // Ties the count to the platform decoder, so the two rules cannot drift apart.
    EXPECT_EQ(utf8::length(r.bytes), text::decode_utf8(r.bytes).size());
    EXPECT_EQ(utf8::split(r.bytes).size(), r.characters);
    EXPECT_EQ(utf8::sanitize(r.bytes), r.sanitized);
  }
}

TEST(Utf8, OffsetsStepOverWholeCharactersOnly) {
  const std::string s = "a\xE0\x81\x81\xC3\xA9"; // a, three bad bytes, é
  // Offsets are in bytes; bad bytes take one index each, so é starts at byte 4.
  EXPECT_EQ(utf8::byte_offset(s, 1), 1u);
  EXPECT_EQ(utf8::byte_offset(s, 4), 4u);
  EXPECT_EQ(utf8::substr(s, 4, 1), "\xC3\xA9");
  // An index past the end stops at the string's size.
  EXPECT_EQ(utf8::byte_offset(s, 99), s.size());
}

} // namespace
} // namespace kasdor
