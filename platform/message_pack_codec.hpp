#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// The one binary serialisation of packets and stored records (MessagePack).
// Ext type 1 is a Vector2 (2 x float32), ext type 2 a Color (4 x float32), big-endian.
class MessagePackCodec {
public:
  static constexpr std::int8_t EXT_VECTOR2 = 1;
  static constexpr std::int8_t EXT_COLOR = 2;

  struct Limits {
    std::size_t max_bytes = 8 * 1024 * 1024;
    std::size_t max_depth = 64;
  };

  static std::string encode(const Variant& value);
  // The same for a dictionary, without first copying it into a value.
  static std::string encode(const Dictionary& map);
  // encode(value) appended to `out` (records framed around values already written).
  static void encode_into(std::string& out, const Variant& value);
  static void encode_into(std::string& out, const Dictionary& map);
  // The value written once, to be placed in any number of messages: each encode() of them then
  // copies these bytes where the value stands, byte for byte what the value itself gives.
  static EncodedValue encode_for_reuse(const Variant& value);
  // The array of the values that the pieces were written from, byte for byte what encode()
  // writes for it, made by copying each piece once (lists kept as one piece per entry).
  static EncodedValue join_array(const std::vector<const EncodedValue*>& pieces);
  // {first_key: first_text, second_key: second}, byte for byte what encode() writes for that
  // dictionary, without copying `second` into one first (packet envelopes).
  static std::string encode_two_entry_map(std::string_view first_key, std::string_view first_text,
                                          std::string_view second_key, const Dictionary& second);
  // One whole value from untrusted bytes; nothing on any error (bad bytes, trailing bytes,
  // limits exceeded, unknown ext type, non-text map key). An unsigned integer beyond int64
  // decodes as a real. Never throws; memory stays proportional to the input size.
  static std::optional<Variant> decode(std::string_view bytes, const Limits& limits);
  static std::optional<Variant> decode(std::string_view bytes) { return decode(bytes, Limits{}); }
};

} // namespace kasdor
