#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/variant.hpp"

// Typed reads from packets, stored records, JSON and settings: a missing or wrongly typed
// value counts as missing and gives the default.
namespace kasdor::readers {

bool read_bool(const Dictionary& d, std::string_view key, bool fallback = false);
std::int64_t read_int(const Dictionary& d, std::string_view key, std::int64_t fallback = 0);
// Integers count as reals; non-finite reals are returned as they are.
double read_real(const Dictionary& d, std::string_view key, double fallback = 0.0);
std::string read_string(const Dictionary& d, std::string_view key, std::string fallback = {});
Vector2 read_vector2(const Dictionary& d, std::string_view key, Vector2 fallback = {});
Color read_color(const Dictionary& d, std::string_view key, Color fallback = {});
// Empty when missing or not of that type.
const Array& read_array(const Dictionary& d, std::string_view key);
const Dictionary& read_dictionary(const Dictionary& d, std::string_view key);

// Present and of the right type; for values that become positions, tiles or amounts.
std::optional<std::int64_t> opt_int(const Dictionary& d, std::string_view key);
std::optional<std::string> opt_string(const Dictionary& d, std::string_view key);
// A finite number (integer or real), else nothing.
std::optional<double> opt_finite_real(const Dictionary& d, std::string_view key);
// A vector whose two components are finite, else nothing.
std::optional<Vector2> opt_finite_vector2(const Dictionary& d, std::string_view key);

bool is_finite(Vector2 v);

} // namespace kasdor::readers
