/*
 * Walks UTF-8 text character by character to convert between character indexes and byte offsets. A
 * byte that starts no valid sequence counts as one character, which also keeps the loops moving;
 * sanitize drops such bytes instead.
 */
#include "engine/utf8.hpp"

#include "platform/text.hpp"

namespace kasdor::utf8 {

std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = text::utf8_sequence_length(s, i);
    if (n == 0)
      n = 1;
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::size_t length(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    std::size_t n = text::utf8_sequence_length(s, i);
    i += n == 0 ? 1 : n;
  }
  return count;
}

// In "aéb" index 2 is byte 3, as é takes two bytes; an index past the end gives the size.
std::size_t byte_offset(std::string_view s, std::size_t index) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < index && i < s.size(); ++k) {
    std::size_t n = text::utf8_sequence_length(s, i);
    i += n == 0 ? 1 : n;
  }
  return i;
}

std::string substr(std::string_view s, std::size_t from, std::size_t count) {
  std::size_t a = byte_offset(s, from);
  // npos is handled apart because from + count could wrap around.
  std::size_t b = count == std::string::npos ? s.size() : byte_offset(s, from + count);
  return std::string(s.substr(a, b - a));
}

std::string sanitize(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = text::utf8_sequence_length(s, i);
    if (n == 0) {
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Drops control characters, tabs and line breaks among them, so text pasted into a field stays
    // on one line.
    if (!(n == 1 && (c < 0x20 || c == 0x7f)))
      out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

} // namespace kasdor::utf8
