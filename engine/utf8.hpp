#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 helpers for editing text by characters (code points) rather than bytes.
namespace kasdor::utf8 {

// Characters of `s`, each as its bytes; a byte that begins no valid, shortest-form sequence
// (platform/text.hpp's rule) counts as one character.
std::vector<std::string> split(std::string_view s);
std::size_t length(std::string_view s);
// Byte offset of character `index` (the end when past it).
std::size_t byte_offset(std::string_view s, std::size_t index);
std::string substr(std::string_view s, std::size_t from, std::size_t count = std::string::npos);
// Drops invalid sequences and control characters (typed text and pasted text).
std::string sanitize(std::string_view s);

} // namespace kasdor::utf8
