#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace kasdor {

// A 2D vector of two 32-bit reals, as it travels on the wire (world positions, directions).
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Vector2&) const = default;
};

// A colour of four 32-bit reals in 0..1; white by default.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  bool operator==(const Color&) const = default;
};

class Variant;
using Array = std::vector<Variant>;

// A value already written as MessagePack, for a large part that many messages carry unchanged
// (the market's offer list in every market reply): the encoder copies its bytes instead of
// walking the value again. Only the encoder makes one, from a value it wrote itself, and the
// decoder never does, so no outside input can place raw bytes in a message. Readers see a type
// of its own, not the value inside: decode the encoded message to look into it.
class EncodedValue {
public:
  const std::string& bytes() const { return *_bytes; }
  bool operator==(const EncodedValue& other) const {
    return _bytes == other._bytes || *_bytes == *other._bytes;
  }

private:
  friend class MessagePackCodec;
  explicit EncodedValue(std::string bytes)
      : _bytes(std::make_shared<const std::string>(std::move(bytes))) {}

  std::shared_ptr<const std::string> _bytes; // shared by every message that carries it
};

// A text-keyed dictionary that keeps insertion order; iteration, encoding and
// equality follow that order, so payloads and stored records stay reproducible.
class Dictionary {
public:
  Dictionary() = default;
  // A later duplicate key overwrites the earlier value in the earlier place.
  Dictionary(std::initializer_list<std::pair<std::string, Variant>> items);
  // For key lists written out in the code (payloads built by the thousand per tick): the keys
  // are distinct, so there is no duplicate scan and no index. Never for keys that come from
  // outside; debug builds check it.
  struct DistinctKeys {};
  static constexpr DistinctKeys DISTINCT{};
  Dictionary(DistinctKeys, std::initializer_list<std::pair<std::string_view, Variant>> items);
  // The same one key at a time, the value made in place rather than copied out of a list
  // (records written out field by field).
  template <class T> void append(DistinctKeys, std::string_view key, T&& value);

  std::size_t size() const { return _keys.size(); }
  bool empty() const { return _keys.empty(); }
  bool has(std::string_view key) const;
  // nullptr when absent.
  const Variant* find(std::string_view key) const;
  Variant* find(std::string_view key);
  // Nil when absent.
  const Variant& get(std::string_view key) const;
  // Inserts a nil value at the end when absent.
  Variant& operator[](std::string_view key);
  void set(std::string_view key, Variant value);
  // Room for n entries (a reader that knows the count up front).
  void reserve(std::size_t n);
  bool erase(std::string_view key);
  void clear();

  const std::vector<std::string>& keys() const { return _keys; }
  const std::vector<Variant>& values() const { return _values; }
  const std::string& key_at(std::size_t i) const { return _keys[i]; }
  const Variant& value_at(std::size_t i) const;
  Variant& value_at(std::size_t i);

  // Same keys in the same order with equal values.
  bool operator==(const Dictionary& other) const;

private:
  std::size_t index_of(std::string_view key) const; // npos when absent
  void assert_distinct(std::string_view key) const; // debug builds only
  void rebuild_index();

  std::vector<std::string> _keys;
  std::vector<Variant> _values;
  // Only built for larger dictionaries; small ones are searched linearly.
  std::unordered_map<std::string, std::size_t> _index;
};

// The dynamic value that payloads, stored records and settings are made of.
class Variant {
public:
  enum class Type { NIL, BOOL, INT, REAL, STRING, VECTOR2, COLOR, ARRAY, DICTIONARY, ENCODED };

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool v) : _v(v) {}
  Variant(int v) : _v(static_cast<std::int64_t>(v)) {}
  Variant(long v) : _v(static_cast<std::int64_t>(v)) {}
  Variant(long long v) : _v(static_cast<std::int64_t>(v)) {}
  Variant(unsigned v) : _v(static_cast<std::int64_t>(v)) {}
  Variant(double v) : _v(v) {}
  Variant(float v) : _v(static_cast<double>(v)) {}
  Variant(const char* v) : _v(std::string(v)) {}
  Variant(std::string v) : _v(std::move(v)) {}
  Variant(std::string_view v) : _v(std::string(v)) {}
  Variant(Vector2 v) : _v(v) {}
  Variant(Color v) : _v(v) {}
  Variant(Array v) : _v(std::move(v)) {}
  Variant(Dictionary v) : _v(std::move(v)) {}
  Variant(EncodedValue v) : _v(std::move(v)) {}

  Type type() const { return static_cast<Type>(_v.index()); }
  bool is_nil() const { return type() == Type::NIL; }
  bool is_bool() const { return type() == Type::BOOL; }
  bool is_int() const { return type() == Type::INT; }
  bool is_real() const { return type() == Type::REAL; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_string() const { return type() == Type::STRING; }
  bool is_vector2() const { return type() == Type::VECTOR2; }
  bool is_color() const { return type() == Type::COLOR; }
  bool is_array() const { return type() == Type::ARRAY; }
  bool is_dictionary() const { return type() == Type::DICTIONARY; }
  bool is_encoded() const { return type() == Type::ENCODED; }

  // Unchecked accessors: call only after the matching is_...() test.
  bool as_bool() const { return std::get<bool>(_v); }
  std::int64_t as_int() const { return std::get<std::int64_t>(_v); }
  double as_real() const { return std::get<double>(_v); }
  const std::string& as_string() const { return std::get<std::string>(_v); }
  Vector2 as_vector2() const { return std::get<Vector2>(_v); }
  Color as_color() const { return std::get<Color>(_v); }
  const Array& as_array() const { return std::get<Array>(_v); }
  Array& as_array() { return std::get<Array>(_v); }
  const Dictionary& as_dictionary() const { return std::get<Dictionary>(_v); }
  Dictionary& as_dictionary() { return std::get<Dictionary>(_v); }
  const EncodedValue& as_encoded() const { return std::get<EncodedValue>(_v); }

  // Checked conversions with a default: a value of another type counts as missing.
  // to_real accepts integers too (a whole number is a valid real); to_int does not accept reals.
  bool to_bool(bool fallback = false) const { return is_bool() ? as_bool() : fallback; }
  std::int64_t to_int(std::int64_t fallback = 0) const { return is_int() ? as_int() : fallback; }
  double to_real(double fallback = 0.0) const;
  std::string to_string(std::string fallback = {}) const;

  bool operator==(const Variant& other) const { return _v == other._v; }

  static const Variant& nil();

private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Color, Array,
               Dictionary, EncodedValue>
      _v;
};

// Defined once Variant is complete: clang instantiates vector members where they are named.
inline void Dictionary::reserve(std::size_t n) {
  _keys.reserve(n);
  _values.reserve(n);
}
template <class T> void Dictionary::append(DistinctKeys, std::string_view key, T&& value) {
  assert_distinct(key);
  _keys.emplace_back(key);
  _values.emplace_back(std::forward<T>(value));
  if (!_index.empty())
    _index.emplace(_keys.back(), _keys.size() - 1);
}
inline const Variant& Dictionary::value_at(std::size_t i) const { return _values[i]; }
inline Variant& Dictionary::value_at(std::size_t i) { return _values[i]; }

const char* type_name(Variant::Type type);

// A readable rendering for logs and test failures (not a wire format).
std::string to_debug_string(const Variant& v);

} // namespace kasdor
