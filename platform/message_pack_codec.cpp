#include "platform/message_pack_codec.hpp"

#include <msgpack.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace kasdor {

namespace {

// Packs straight into the result: no buffer of the library's own to copy out of afterwards,
// which for a record of tens of megabytes is a copy as costly as the encoding.
struct StringSink {
  std::string* out;
  void write(const char* data, std::size_t size) { out->append(data, size); }
};
using Packer = msgpack::packer<StringSink>;

void put_float_be(std::string& out, float f) {
  std::uint32_t u = std::bit_cast<std::uint32_t>(f);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((u >> shift) & 0xff));
}

float get_float_be(const char* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u = (u << 8) | static_cast<unsigned char>(p[i]);
  return std::bit_cast<float>(u);
}

// Written by hand: the library's pack_double turns whole-number reals into integers, and a
// real must come back as a real.
void pack_float64(Packer& pk, double d) {
  std::uint64_t u = std::bit_cast<std::uint64_t>(d);
  char buf[9];
  buf[0] = static_cast<char>(0xcb);
  for (int i = 0; i < 8; ++i)
    buf[1 + i] = static_cast<char>((u >> (56 - 8 * i)) & 0xff);
  pk.pack_bin_body(buf, sizeof buf); // raw bytes, no header
}

void pack_value(Packer& pk, const Variant& v);

void pack_text(Packer& pk, std::string_view s) {
  pk.pack_str(static_cast<std::uint32_t>(s.size()));
  pk.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
}

void pack_dictionary(Packer& pk, const Dictionary& d) {
  pk.pack_map(static_cast<std::uint32_t>(d.size()));
  for (std::size_t i = 0; i < d.size(); ++i) {
    pack_text(pk, d.key_at(i));
    pack_value(pk, d.value_at(i));
  }
}

void pack_value(Packer& pk, const Variant& v) {
  switch (v.type()) {
  case Variant::Type::NIL:
    pk.pack_nil();
    break;
  case Variant::Type::BOOL:
    v.as_bool() ? pk.pack_true() : pk.pack_false();
    break;
  case Variant::Type::INT:
    pk.pack(v.as_int());
    break;
  case Variant::Type::REAL:
    pack_float64(pk, v.as_real());
    break;
  case Variant::Type::STRING:
    pack_text(pk, v.as_string());
    break;
  case Variant::Type::VECTOR2: {
    std::string body;
    put_float_be(body, v.as_vector2().x);
    put_float_be(body, v.as_vector2().y);
    pk.pack_ext(body.size(), MessagePackCodec::EXT_VECTOR2);
    pk.pack_ext_body(body.data(), static_cast<std::uint32_t>(body.size()));
    break;
  }
  case Variant::Type::COLOR: {
    std::string body;
    Color c = v.as_color();
    for (float f : {c.r, c.g, c.b, c.a})
      put_float_be(body, f);
    pk.pack_ext(body.size(), MessagePackCodec::EXT_COLOR);
    pk.pack_ext_body(body.data(), static_cast<std::uint32_t>(body.size()));
    break;
  }
  case Variant::Type::ARRAY: {
    const Array& a = v.as_array();
    pk.pack_array(static_cast<std::uint32_t>(a.size()));
    for (const Variant& e : a)
      pack_value(pk, e);
    break;
  }
  case Variant::Type::DICTIONARY:
    pack_dictionary(pk, v.as_dictionary());
    break;
  case Variant::Type::ENCODED: {
    const std::string& bytes = v.as_encoded().bytes();
    pk.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size())); // no header
    break;
  }
  }
}

// Room for the parts written elsewhere that the value carries directly or one level down (a
// reply's offer list): a value of megabytes is then packed into its final memory at once, not
// through a doubling series of buffers that each cost their pages anew.
std::size_t encoded_parts_size(const Variant& v, int depth = 0) {
  if (v.is_encoded())
    return v.as_encoded().bytes().size();
  if (depth == 2)
    return 0;
  std::size_t size = 0;
  if (v.is_dictionary()) {
    for (const Variant& e : v.as_dictionary().values())
      size += encoded_parts_size(e, depth + 1);
  } else if (v.is_array()) {
    for (const Variant& e : v.as_array())
      size += encoded_parts_size(e, depth + 1);
  }
  return size;
}

std::size_t encoded_parts_size(const Dictionary& d) {
  std::size_t size = 0;
  for (const Variant& e : d.values())
    size += encoded_parts_size(e, 1);
  return size;
}

// Builds a Variant straight from the parser's events, so that no intermediate object tree
// is allocated and declared sizes are checked before anything is reserved.
class VariantBuilder : public msgpack::null_visitor {
public:
  VariantBuilder(std::size_t input_size, std::size_t max_depth)
      : _budget(input_size), _max_depth(max_depth) {
    // Envelopes nest a payload and usually a level or two more: no regrowth on the way down.
    _stack.reserve(4);
  }

  bool visit_nil() { return emit(Variant()); }
  bool visit_boolean(bool v) { return emit(Variant(v)); }
  bool visit_positive_integer(std::uint64_t v) {
    // Beyond int64 it becomes the real it is closest to: every reader then meets a wrongly
    // typed value and the request gets its own refusal instead of no answer at all.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return emit(Variant(static_cast<double>(v)));
    return emit(Variant(static_cast<long long>(v)));
  }
  bool visit_negative_integer(std::int64_t v) { return emit(Variant(static_cast<long long>(v))); }
  bool visit_float32(float v) { return emit(Variant(static_cast<double>(v))); }
  bool visit_float64(double v) { return emit(Variant(v)); }
  bool visit_str(const char* v, std::uint32_t size) {
    // A map key is kept as text directly, not built as a value first.
    if (!_stack.empty() && _stack.back().is_map && _stack.back().expecting_key) {
      _stack.back().key.assign(v, size);
      return true;
    }
    return emit(Variant(std::string(v, size)));
  }
  bool visit_bin(const char*, std::uint32_t) { return fail(); }
  bool visit_ext(const char* v, std::uint32_t size) {
    // v[0] is the ext type, the body follows.
    if (size < 1)
      return fail();
    auto type = static_cast<std::int8_t>(v[0]);
    const char* body = v + 1;
    std::uint32_t body_size = size - 1;
    if (type == MessagePackCodec::EXT_VECTOR2 && body_size == 8) {
      return emit(Variant(Vector2{get_float_be(body), get_float_be(body + 4)}));
    }
    if (type == MessagePackCodec::EXT_COLOR && body_size == 16) {
      return emit(Variant(Color{get_float_be(body), get_float_be(body + 4), get_float_be(body + 8),
                                get_float_be(body + 12)}));
    }
    return fail();
  }

  bool start_array(std::uint32_t n) {
    // Every element takes at least one byte, so a count beyond the input is a lie.
    if (n > _budget || _stack.size() >= _max_depth)
      return fail();
    _budget -= n;
    _stack.emplace_back();
    _stack.back().array.reserve(n);
    return true;
  }
  bool end_array() {
    Variant v(std::move(_stack.back().array));
    _stack.pop_back();
    return emit(std::move(v));
  }
  bool start_map(std::uint32_t n) {
    if (n > _budget / 2 || _stack.size() >= _max_depth)
      return fail();
    _budget -= static_cast<std::size_t>(n) * 2;
    _stack.emplace_back();
    _stack.back().is_map = true;
    // Room up front for what real payloads hold; a count near the budget is not trusted with
    // memory before its entries have arrived.
    _stack.back().map.reserve(std::min<std::size_t>(n, MAX_RESERVED_ENTRIES));
    return true;
  }
  bool start_map_key() {
    _stack.back().expecting_key = true;
    return true;
  }
  bool end_map_key() {
    _stack.back().expecting_key = false;
    return true;
  }
  bool end_map() {
    Variant v(std::move(_stack.back().map));
    _stack.pop_back();
    return emit(std::move(v));
  }
  void parse_error(std::size_t, std::size_t) { _failed = true; }
  void insufficient_bytes(std::size_t, std::size_t) { _failed = true; }

  bool ok() const { return !_failed && _has_root && _stack.empty(); }
  Variant take() { return std::move(_root); }

private:
  struct Frame {
    bool is_map = false;
    bool expecting_key = false;
    std::string key;
    Array array;
    Dictionary map;
  };

  bool fail() {
    _failed = true;
    return false;
  }

  bool emit(Variant v) {
    if (_stack.empty()) {
      _root = std::move(v);
      _has_root = true;
      return true;
    }
    Frame& top = _stack.back();
    if (!top.is_map) {
      top.array.push_back(std::move(v));
    } else if (top.expecting_key) {
      if (!v.is_string())
        return fail();
      top.key = v.as_string();
    } else {
      top.map.set(top.key, std::move(v));
    }
    return true;
  }

  static constexpr std::size_t MAX_RESERVED_ENTRIES = 32;

  std::size_t _budget;
  std::size_t _max_depth;
  std::vector<Frame> _stack;
  Variant _root;
  bool _has_root = false;
  bool _failed = false;
};

} // namespace

std::string MessagePackCodec::encode(const Variant& value) {
  if (value.is_encoded())
    return value.as_encoded().bytes();
  std::string out;
  encode_into(out, value);
  return out;
}

std::string MessagePackCodec::encode(const Dictionary& map) {
  std::string out;
  encode_into(out, map);
  return out;
}

void MessagePackCodec::encode_into(std::string& out, const Dictionary& map) {
  out.reserve(out.size() + encoded_parts_size(map) + 256);
  StringSink sink{&out};
  Packer pk(sink);
  pack_dictionary(pk, map);
}

void MessagePackCodec::encode_into(std::string& out, const Variant& value) {
  out.reserve(out.size() + encoded_parts_size(value) + 256);
  StringSink sink{&out};
  Packer pk(sink);
  pack_value(pk, value);
}

EncodedValue MessagePackCodec::encode_for_reuse(const Variant& value) {
  return EncodedValue(encode(value));
}

EncodedValue MessagePackCodec::join_array(const std::vector<const EncodedValue*>& pieces) {
  std::size_t size = 5; // the widest array header
  for (const EncodedValue* piece : pieces)
    size += piece->bytes().size();
  std::string out;
  out.reserve(size);
  StringSink sink{&out};
  Packer pk(sink);
  pk.pack_array(static_cast<std::uint32_t>(pieces.size()));
  for (const EncodedValue* piece : pieces)
    out += piece->bytes();
  return EncodedValue(std::move(out));
}

std::string MessagePackCodec::encode_two_entry_map(std::string_view first_key,
                                                   std::string_view first_text,
                                                   std::string_view second_key,
                                                   const Dictionary& second) {
  std::string out;
  out.reserve(encoded_parts_size(second) + 256);
  StringSink sink{&out};
  Packer pk(sink);
  pk.pack_map(2);
  pack_text(pk, first_key);
  pack_text(pk, first_text);
  pack_text(pk, second_key);
  pack_dictionary(pk, second);
  return out;
}

std::optional<Variant> MessagePackCodec::decode(std::string_view bytes, const Limits& limits) {
  if (bytes.empty() || bytes.size() > limits.max_bytes)
    return std::nullopt;
  try {
    VariantBuilder builder(bytes.size(), limits.max_depth);
    std::size_t offset = 0;
    bool parsed = msgpack::v2::parse(bytes.data(), bytes.size(), offset, builder);
    if (!parsed || !builder.ok() || offset != bytes.size())
      return std::nullopt;
    return builder.take();
  } catch (...) {
    // The parser may throw on malformed input; untrusted bytes must never take a caller down.
    return std::nullopt;
  }
}

} // namespace kasdor
