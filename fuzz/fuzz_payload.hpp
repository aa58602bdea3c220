#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// Turns fuzzer bytes into request envelopes: a type from a given list (or any text), and a
// payload of known field names and random or boundary values (NaN, infinities, extreme
// integers, empty and long texts, vectors, nested containers). Deterministic in the bytes.
class FuzzPayload {
public:
  explicit FuzzPayload(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

  // The packet to feed: an encoded envelope, or (for some inputs) the raw bytes themselves.
  std::string envelope(const std::vector<std::string_view>& types,
                       const std::vector<std::string_view>& fields);

  // True when any real number or vector component in the value is NaN or infinite.
  static bool has_non_finite(const Variant& value);

private:
  std::uint8_t byte();
  std::uint64_t bits(int n_bytes);
  bool done() const { return _at >= _bytes.size(); }
  Variant value(int depth);
  std::string text();

  std::span<const std::uint8_t> _bytes;
  std::size_t _at = 0;
};

} // namespace kasdor
