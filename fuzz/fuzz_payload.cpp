/*
 * Builds one request packet out of a run of input bytes, consuming them front to back through a
 * single read position that the private readers share. An envelope takes a mode byte, then a type,
 * then up to seven key and value pairs, and encodes them with the real protocol encoder. Because
 * the bytes drive each choice, changing how many bytes a reader takes shifts the meaning of what
 * follows in saved inputs. The finiteness check at the end is separate and reads no input.
 */
#include "fuzz/fuzz_payload.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "shared/events/network_protocol.hpp"

namespace kasdor {

namespace {

constexpr double REALS[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.5,
                            16.0,
                            1.0e7,
                            -1.0e7,
                            1.0e308,
                            -1.0e308,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
constexpr std::int64_t INTS[] = {0,
                                 1,
                                 -1,
                                 2,
                                 3,
                                 4,
                                 100,
                                 65535,
                                 2147483647,
                                 -2147483648LL,
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()};

} // namespace

// Past the end this yields 0 and does not advance, so short input still completes a value.
std::uint8_t FuzzPayload::byte() { return done() ? 0 : _bytes[_at++]; }

// The first byte read ends up highest: 0x01 then 0x02 with n_bytes 2 give 0x0102, or 258.
std::uint64_t FuzzPayload::bits(int n_bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < n_bytes; ++i)
    v = (v << 8) | byte();
  return v;
}

std::string FuzzPayload::text() {
  const std::uint8_t kind = byte();
  switch (kind % 4) {
  case 0:
    return "";
  case 1:
    // The kind byte sets both length and letter: 5 gives 1005 times 'f'.
    return std::string(1000 + kind, static_cast<char>('a' + kind % 26));
  default: {
    std::string out;
    const std::size_t n = byte() % 24;
    // Stops early at the end of input, so the text is not padded with zero bytes.
    for (std::size_t i = 0; i < n && !done(); ++i)
      out.push_back(static_cast<char>(byte()));
    return out;
  }
  }
}

Variant FuzzPayload::value(int depth) {
  const std::uint8_t kind = byte();
  switch (kind % 12) {
  case 0:
    return Variant();
  case 1:
    // The case and the flag come from the same byte: 13 (0x0D) gives false, 25 (0x19) gives true.
    return Variant((kind & 0x10) != 0);
  case 2:
    return Variant(INTS[byte() % std::size(INTS)]);
  case 3:
    return Variant(static_cast<std::int64_t>(bits(8)));
  case 4:
    return Variant(REALS[byte() % std::size(REALS)]);
  case 5: {
    const std::uint64_t raw = bits(8);
    double d = 0.0;
    // Copies the bit pattern unchanged, so NaN payloads and denormals can be reached as well.
    std::memcpy(&d, &raw, sizeof d);
    return Variant(d);
  }
  case 6:
    return Variant(text());
  case 7:
    // Braced initialisers run left to right, so x takes the first byte and y the second.
    return Variant(Vector2{static_cast<float>(REALS[byte() % std::size(REALS)]),
                           static_cast<float>(REALS[byte() % std::size(REALS)])});
  case 8:
    return Variant(Vector2{static_cast<float>(static_cast<std::int16_t>(bits(2))),
                           static_cast<float>(static_cast<std::int16_t>(bits(2)))});
  case 9:
    return Variant(Color{static_cast<float>(REALS[byte() % std::size(REALS)]), 0.0f, 0.0f, 1.0f});
  case 10: {
    Array out;
    // Containers at depth 3 stay empty, which bounds the recursion however long the input is.
    const std::size_t n = depth > 2 ? 0 : byte() % 5;
    for (std::size_t i = 0; i < n; ++i)
      out.push_back(value(depth + 1));
    return Variant(out);
  }
  default: {
    Dictionary out;
    const std::size_t n = depth > 2 ? 0 : byte() % 4;
    for (std::size_t i = 0; i < n; ++i)
      out.set(text(), value(depth + 1));
    return Variant(out);
  }
  }
}

std::string FuzzPayload::envelope(const std::vector<std::string_view>& types,
                                  const std::vector<std::string_view>& fields) {
  const std::uint8_t mode = byte();
  if (mode >= 0xF0) // whatever follows, as it is: the decoder's refusals must hold too
    return std::string(reinterpret_cast<const char*>(_bytes.data()) + _at, _bytes.size() - _at);
  const std::uint8_t pick = byte();
  // With 32 types, picks 0 to 63 choose a listed one and 64 to 255 give free text. An empty list
  // goes to free text before the modulo could divide by zero.
  const std::string type =
      pick < types.size() * 2 ? std::string(types[pick % types.size()]) : text();
  Dictionary payload;
  const std::size_t n = byte() % 8;
  for (std::size_t i = 0; i < n && !done(); ++i) {
    const std::uint8_t k = byte();
    // With 24 fields, k from 0 to 95 gives a known name. A repeated key goes through set() again.
    const std::string key = k < fields.size() * 4 ? std::string(fields[k % fields.size()]) : text();
    payload.set(key, value(0));
  }
  return NetworkProtocol::encode(type, payload);
}

bool FuzzPayload::has_non_finite(const Variant& value) {
  switch (value.type()) {
  case Variant::Type::REAL:
    return !std::isfinite(value.as_real());
  case Variant::Type::VECTOR2:
    return !std::isfinite(value.as_vector2().x) || !std::isfinite(value.as_vector2().y);
  case Variant::Type::ARRAY:
    for (const Variant& v : value.as_array()) {
      if (has_non_finite(v))
        return true;
    }
    return false;
  case Variant::Type::DICTIONARY: {
    const Dictionary& d = value.as_dictionary();
    // Looks into the values only, not the keys.
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (has_non_finite(d.value_at(i)))
        return true;
    }
    return false;
  }
  default:
    return false;
  }
}

} // namespace kasdor
