#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor::testing {

// What a client library sends for a number above INT64_MAX: MessagePack's unsigned 64-bit
// integer, which our own encoder never writes.
inline constexpr std::uint64_t TWO_TO_THE_63 = 9223372036854775808ULL;
inline constexpr std::uint64_t TWO_TO_THE_64_MINUS_1 = 18446744073709551615ULL;

// Put in a payload where the unsigned value is to go; it encodes as 0xcf and eight bytes, and
// no test payload holds it otherwise.
inline constexpr std::int64_t UNSIGNED_SLOT = 0x4b61736450517273LL;

// The envelope of type and payload, each UNSIGNED_SLOT in it written as the unsigned value.
inline std::string envelope_with_unsigned(std::string_view type, const Dictionary& payload,
                                          std::uint64_t value) {
  std::string bytes = NetworkProtocol::encode(type, payload);
  std::string slot(1, '\xcf');
  std::string replacement(1, '\xcf');
  for (int shift = 56; shift >= 0; shift -= 8) {
    slot.push_back(static_cast<char>((static_cast<std::uint64_t>(UNSIGNED_SLOT) >> shift) & 0xff));
    replacement.push_back(static_cast<char>((value >> shift) & 0xff));
  }
  for (std::size_t at = bytes.find(slot); at != std::string::npos; at = bytes.find(slot, at))
    bytes.replace(at, slot.size(), replacement);
  return bytes;
}

// The same payload with each UNSIGNED_SLOT as the real nearest the value: a wrongly typed
// number that every client could always send.
inline Dictionary with_real_in_slot(const Dictionary& payload, std::uint64_t value) {
  Dictionary out;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const Variant& v = payload.value_at(i);
    if (v == Variant(static_cast<long long>(UNSIGNED_SLOT)))
      out.set(payload.key_at(i), static_cast<double>(value));
    else if (v.is_dictionary())
      out.set(payload.key_at(i), with_real_in_slot(v.as_dictionary(), value));
    else
      out.set(payload.key_at(i), v);
  }
  return out;
}

} // namespace kasdor::testing
