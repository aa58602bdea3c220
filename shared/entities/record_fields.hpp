#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/variant.hpp"

// Field-by-field filling of records from stored or received dictionaries: a key sets its field
// only when the value has the field's type, so an old or damaged record keeps the defaults.
namespace kasdor::record_fields {

inline void take(const Dictionary& d, std::string_view key, double& field) {
  const Variant& v = d.get(key);
  if (v.is_number())
    field = v.to_real();
}

inline void take(const Dictionary& d, std::string_view key, std::int64_t& field) {
  const Variant& v = d.get(key);
  if (v.is_int())
    field = v.as_int();
}

inline void take(const Dictionary& d, std::string_view key, bool& field) {
  const Variant& v = d.get(key);
  if (v.is_bool())
    field = v.as_bool();
}

inline void take(const Dictionary& d, std::string_view key, std::string& field) {
  const Variant& v = d.get(key);
  if (v.is_string())
    field = v.as_string();
}

inline void take(const Dictionary& d, std::string_view key, Color& field) {
  const Variant& v = d.get(key);
  if (v.is_color())
    field = v.as_color();
}

inline void take(const Dictionary& d, std::string_view key, Dictionary& field) {
  const Variant& v = d.get(key);
  if (v.is_dictionary())
    field = v.as_dictionary();
}

inline void take(const Dictionary& d, std::string_view key, Array& field) {
  const Variant& v = d.get(key);
  if (v.is_array())
    field = v.as_array();
}

// An array whose elements must all be of one type; any other element drops the whole value.
inline void take_ints(const Dictionary& d, std::string_view key, Array& field) {
  const Variant& v = d.get(key);
  if (!v.is_array())
    return;
  for (const Variant& e : v.as_array()) {
    if (!e.is_int())
      return;
  }
  field = v.as_array();
}

inline void take_strings(const Dictionary& d, std::string_view key, Array& field) {
  const Variant& v = d.get(key);
  if (!v.is_array())
    return;
  for (const Variant& e : v.as_array()) {
    if (!e.is_string())
      return;
  }
  field = v.as_array();
}

// One key of a record as its to_dict writes it, with the type it is written as.
using WrittenField = std::pair<std::string_view, Variant::Type>;

// Exactly the keys of the written form, in its order and of its types: a record read from such
// a dictionary writes it back byte for byte by itself, so no stored form need be kept beside it.
template <std::size_t N>
bool in_written_form(const Dictionary& d, const std::array<WrittenField, N>& form) {
  if (d.size() != N)
    return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (d.key_at(i) != form[i].first || d.value_at(i).type() != form[i].second)
      return false;
  }
  return true;
}

} // namespace kasdor::record_fields
