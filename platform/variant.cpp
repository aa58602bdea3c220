/*
 * Implements the ordered storage and lookup of Dictionary, and the conversions and debug text of
 * Variant. Keys and values sit in two parallel vectors, where position i in one belongs to
 * position i in the other. Lookups by key go through index_of, which uses the hash index when it
 * has entries and scans the keys otherwise. The index must therefore be either empty or complete,
 * and the code that adds or removes entries keeps it so.
 */
#include "platform/variant.hpp"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace kasdor {

namespace {
constexpr std::size_t NPOS = static_cast<std::size_t>(-1);
// Below this size a linear scan beats hashing.
constexpr std::size_t INDEX_THRESHOLD = 16;
} // namespace

Dictionary::Dictionary(std::initializer_list<std::pair<std::string, Variant>> items) {
  _keys.reserve(items.size()); // payloads are built this way by the thousand per tick
  _values.reserve(items.size());
  for (const auto& [k, v] : items)
    set(k, v);
}

Dictionary::Dictionary(DistinctKeys,
                       std::initializer_list<std::pair<std::string_view, Variant>> items) {
  _keys.reserve(items.size());
  _values.reserve(items.size());
  for (const auto& [k, v] : items) {
    assert(index_of(k) == NPOS && "Dictionary::DISTINCT with a repeated key");
    _keys.emplace_back(k);
    _values.push_back(v);
  }
  // Lookups stay linear until a key is added: index_of reads the index only when it is built.
}

// Kept out of the header because NPOS is private to this source file. With NDEBUG the assert
// vanishes and the key goes unused, hence the attribute.
void Dictionary::assert_distinct([[maybe_unused]] std::string_view key) const {
  assert(index_of(key) == NPOS && "Dictionary::append with a repeated key");
}

std::size_t Dictionary::index_of(std::string_view key) const {
  // An empty index means "not built", not "no keys", so the scan below takes over. A partly filled
  // index would make present keys look absent.
  if (!_index.empty()) {
    auto it = _index.find(std::string(key));
    return it == _index.end() ? NPOS : it->second;
  }
  for (std::size_t i = 0; i < _keys.size(); ++i) {
    if (_keys[i] == key)
      return i;
  }
  return NPOS;
}

// Clearing first also covers shrinking: a dictionary that drops from 16 keys to 15 ends with no
// index and goes back to scanning.
void Dictionary::rebuild_index() {
  _index.clear();
  if (_keys.size() < INDEX_THRESHOLD)
    return;
  _index.reserve(_keys.size());
  for (std::size_t i = 0; i < _keys.size(); ++i)
    _index.emplace(_keys[i], i);
}

bool Dictionary::has(std::string_view key) const { return index_of(key) != NPOS; }

const Variant* Dictionary::find(std::string_view key) const {
  std::size_t i = index_of(key);
  // The pointer aims into the value vector, so adding or erasing a key can invalidate it.
  return i == NPOS ? nullptr : &_values[i];
}

Variant* Dictionary::find(std::string_view key) {
  std::size_t i = index_of(key);
  return i == NPOS ? nullptr : &_values[i];
}

const Variant& Dictionary::get(std::string_view key) const {
  const Variant* v = find(key);
  return v ? *v : Variant::nil();
}

Variant& Dictionary::operator[](std::string_view key) {
  std::size_t i = index_of(key);
  if (i != NPOS)
    return _values[i];
  // Key and value are added together to keep the vectors parallel. The returned reference holds
  // only until the next insertion or erase.
  _keys.emplace_back(key);
  _values.emplace_back();
  if (!_index.empty()) {
    _index.emplace(_keys.back(), _keys.size() - 1);
  } else if (_keys.size() >= INDEX_THRESHOLD) {
    // The 16th key indexes all the keys at once. A dictionary built with DISTINCT from 20 keys has
    // no index until a 21st arrives here, and then gets a full one.
    rebuild_index();
  }
  return _values.back();
}

// The value is a parameter of its own, so it stays intact even if the insertion reallocates the
// storage it was copied from.
void Dictionary::set(std::string_view key, Variant value) { (*this)[key] = std::move(value); }

bool Dictionary::erase(std::string_view key) {
  std::size_t i = index_of(key);
  if (i == NPOS)
    return false;
  _keys.erase(_keys.begin() + static_cast<std::ptrdiff_t>(i));
  _values.erase(_values.begin() + static_cast<std::ptrdiff_t>(i));
  // Every entry after the erased one has moved down a place (erasing 2 turns 3 into 2), so the
  // stored positions are stale. This makes erase linear in the number of keys.
  rebuild_index();
  return true;
}

void Dictionary::clear() {
  _keys.clear();
  _values.clear();
  _index.clear();
}

bool Dictionary::operator==(const Dictionary& other) const {
  // The index is left out because it is derived: an indexed dictionary and an unindexed one with
  // the same entries are equal.
  return _keys == other._keys && _values == other._values;
}

double Variant::to_real(double fallback) const {
  if (is_real())
    return as_real();
  // Integers beyond 2^53 in magnitude may be rounded, since a double cannot hold them all.
  if (is_int())
    return static_cast<double>(as_int());
  return fallback;
}

std::string Variant::to_string(std::string fallback) const {
  return is_string() ? as_string() : fallback;
}

const Variant& Variant::nil() {
  // One shared object that lives until the program ends, so Dictionary::get can return a reference
  // even for an absent key.
  static const Variant empty;
  return empty;
}

const char* type_name(Variant::Type type) {
  switch (type) {
  case Variant::Type::NIL:
    return "nil";
  case Variant::Type::BOOL:
    return "bool";
  case Variant::Type::INT:
    return "int";
  case Variant::Type::REAL:
    return "real";
  case Variant::Type::STRING:
    return "string";
  case Variant::Type::VECTOR2:
    return "Vector2";
  case Variant::Type::COLOR:
    return "Color";
  case Variant::Type::ARRAY:
    return "Array";
  case Variant::Type::DICTIONARY:
    return "Dictionary";
  case Variant::Type::ENCODED:
    return "encoded";
  }
  return "?";
}

namespace {
std::string real_text(double d) {
  char buf[64];
  // 17 significant digits are enough to tell any two doubles apart, at the price of texts such as
  // 0.10000000000000001 for 0.1.
  std::snprintf(buf, sizeof buf, "%.17g", d);
  std::string s = buf;
  // 3.0 prints as "3" and would look like an integer, so it becomes "3.0". A text with an
  // exponent, such as 1e+20, stays as it is, and so do inf and nan.
  if (std::isfinite(d) && s.find_first_of(".eE") == std::string::npos)
    s += ".0";
  return s;
}
} // namespace

std::string to_debug_string(const Variant& v) {
  switch (v.type()) {
  case Variant::Type::NIL:
    return "null";
  case Variant::Type::BOOL:
    return v.as_bool() ? "true" : "false";
  case Variant::Type::INT:
    return std::to_string(v.as_int());
  case Variant::Type::REAL:
    return real_text(v.as_real());
  case Variant::Type::STRING: {
    std::string s(1, '"');
    // The content is copied without escaping, so a quote inside the string appears bare.
    s.append(v.as_string()).push_back('"');
    return s;
  }
  case Variant::Type::VECTOR2:
    // The components are floats widened to double, so 0.1f shows as 0.10000000149011612.
    return std::string("(")
        .append(real_text(v.as_vector2().x))
        .append(", ")
        .append(real_text(v.as_vector2().y))
        .append(")");
  case Variant::Type::COLOR: {
    Color c = v.as_color();
    return std::string("Color(")
        .append(real_text(c.r))
        .append(", ")
        .append(real_text(c.g))
        .append(", ")
        .append(real_text(c.b))
        .append(", ")
        .append(real_text(c.a))
        .append(")");
  }
  case Variant::Type::ARRAY: {
    std::string s = "[";
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
      if (i)
        s += ", ";
      // Nested values are rendered by recursion, so the call depth follows the nesting of the
      // data.
      s += to_debug_string(v.as_array()[i]);
    }
    return s + "]";
  }
  case Variant::Type::DICTIONARY: {
    const Dictionary& d = v.as_dictionary();
    std::string s = "{";
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (i)
        s += ", ";
      s.push_back('"');
      s.append(d.key_at(i)).append("\": ").append(to_debug_string(d.value_at(i)));
    }
    return s + "}";
  }
  case Variant::Type::ENCODED:
    // Only the size is shown, since the content is already MessagePack and is not decoded here.
    return "encoded(" + std::to_string(v.as_encoded().bytes().size()) + " bytes)";
  }
  return "?";
}

} // namespace kasdor
