/*
 * Looks a key up in a Dictionary and hands its value back as one C++ type. A read does one get and
 * tests what comes back, so a missing key and a value of the wrong type take the same path. The
 * read_ functions then give a fallback or a shared empty container, while the opt_ functions give
 * nullopt, which lets a caller tell a stored 0 from no value.
 */
#include "platform/readers.hpp"

#include <cmath>

namespace kasdor::readers {

namespace {
// read_array and read_dictionary return references, so the empty result has to outlive the call; a
// local would dangle.
const Array EMPTY_ARRAY;
const Dictionary EMPTY_DICTIONARY;
} // namespace

bool read_bool(const Dictionary& d, std::string_view key, bool fallback) {
  return d.get(key).to_bool(fallback);
}

std::int64_t read_int(const Dictionary& d, std::string_view key, std::int64_t fallback) {
  return d.get(key).to_int(fallback);
}

double read_real(const Dictionary& d, std::string_view key, double fallback) {
  return d.get(key).to_real(fallback);
}

std::string read_string(const Dictionary& d, std::string_view key, std::string fallback) {
  const Variant& v = d.get(key);
  return v.is_string() ? v.as_string() : fallback;
}

Vector2 read_vector2(const Dictionary& d, std::string_view key, Vector2 fallback) {
  const Variant& v = d.get(key);
  return v.is_vector2() ? v.as_vector2() : fallback;
}

Color read_color(const Dictionary& d, std::string_view key, Color fallback) {
  const Variant& v = d.get(key);
  return v.is_color() ? v.as_color() : fallback;
}

const Array& read_array(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  return v.is_array() ? v.as_array() : EMPTY_ARRAY;
}

const Dictionary& read_dictionary(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  return v.is_dictionary() ? v.as_dictionary() : EMPTY_DICTIONARY;
}

std::optional<std::int64_t> opt_int(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  if (!v.is_int())
    return std::nullopt;
  return v.as_int();
}

std::optional<std::string> opt_string(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  if (!v.is_string())
    return std::nullopt;
  return v.as_string();
}

std::optional<double> opt_finite_real(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  // The type test comes first, then the finite test: 3 gives 3.0, while an infinity or NaN gives
  // nothing, unlike read_real, which passes it on.
  if (!v.is_number())
    return std::nullopt;
  double r = v.to_real();
  if (!std::isfinite(r))
    return std::nullopt;
  return r;
}

bool is_finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::optional<Vector2> opt_finite_vector2(const Dictionary& d, std::string_view key) {
  const Variant& v = d.get(key);
  // One non-finite component refuses the whole vector.
  if (!v.is_vector2() || !is_finite(v.as_vector2()))
    return std::nullopt;
  return v.as_vector2();
}

} // namespace kasdor::readers
