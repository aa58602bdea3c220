/*
 * Decodes and encodes UTF-8, and compares and trims text byte by byte. One validator, decode_at,
 * sits behind both utf8_sequence_length and decode_utf8, so the two cannot disagree on where a
 * character ends. The functions share no state. The trims return views into the caller's text,
 * which must outlive them.
 */
#include "platform/text.hpp"

namespace kasdor::text {

namespace {

// The sequence that begins at `at`: its length (0 when it is not a valid, shortest-form one)
// and its code point.
std::size_t decode_at(std::string_view s, std::size_t at, char32_t& cp) {
  if (at >= s.size())
    return 0;
  const unsigned char c = static_cast<unsigned char>(s[at]);
  // The shifts drop the payload bits and leave the length marker: 0xE2 >> 4 is 0xE, so 3 bytes.
  // Continuation bytes (0x80 to 0xBF) and 0xF8 upwards match no marker and give 0.
  const std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
  if (len == 0 || at + len > s.size())
    return 0;
  // Keeps the lead byte's payload; each later byte adds six bits. E2 82 AC gives 0x2, then 0x82,
  // then 0x20AC.
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[at + k]);
    if ((cc >> 6) != 0x2)
      return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  static constexpr char32_t MIN_FOR_LEN[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < MIN_FOR_LEN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

} // namespace

std::size_t utf8_sequence_length(std::string_view s, std::size_t at) {
  char32_t cp = 0;
  return decode_at(s, at, cp);
}

std::vector<char32_t> decode_utf8(std::string_view s, char32_t invalid) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_at(s, i, cp);
    out.push_back(len == 0 ? invalid : cp);
    // Stepping one byte past a bad one guarantees progress. A cut-off E2 82 at the end therefore
    // yields two `invalid`.
    i += len == 0 ? 1 : len;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y + ('a' - 'A'));
    if (x != y)
      return false;
  }
  return true;
}

std::string_view trim_controls(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
  // trimmed as controls.
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
    --end;
  return text.substr(begin, end - begin);
}

std::string_view trim_whitespace(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos)
    return {};
  // A non-blank byte exists here, so the backward search cannot fail.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace kasdor::text
