#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text from clients and files is UTF-8 that nobody has checked. These helpers decode it without
// ever failing, and compare names the one way every feature agrees on.
namespace kasdor::text {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The code points of the text. A byte that does not begin a valid, shortest-form sequence (a
// stray continuation byte, a cut-off or overlong sequence, a surrogate, a value past U+10FFFF)
// becomes one `invalid` and decoding goes on at the next byte.
std::vector<char32_t> decode_utf8(std::string_view text, char32_t invalid = REPLACEMENT_CHARACTER);
// The length in bytes (1 to 4) of the valid, shortest-form sequence that begins at `at`, or 0
// when none does (the rule above). Every part of the system counts characters by it, so a text
// field and the server's name rules agree on what one character is.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);
void append_utf8(std::string& out, char32_t code_point);

// Equal when only the letter case of ASCII letters differs. Other bytes compare as they are, so
// the result never depends on the locale and never on how some other script folds its case.
bool equals_ignoring_case(std::string_view a, std::string_view b);

// The text without the bytes of code 32 or below at either end, the one trim typed names get.
std::string_view trim_controls(std::string_view text);
// The text without white space (space, tab, line ends, vertical tab, form feed) at either end.
std::string_view trim_whitespace(std::string_view text);

} // namespace kasdor::text
