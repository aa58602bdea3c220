#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// The text of one settings value: true/false, an integer, a real (told apart by '.', an
// exponent, inf or nan), a quoted string with \\ \" \n \r \t \xHH escapes, a pair of reals
// "(a, b)" or a list of pairs "[(1, 2), (3, 4)]". Formatting writes what parsing reads back.
class SettingsValueSyntax {
public:
  // Nothing when the text is not one whole value.
  static std::optional<Variant> parse(std::string_view text);
  // Bool, int, real, string, Vector2 or an Array of two-element Arrays.
  static std::string format(const Variant& value);
  // Without the blanks (and a line's '\r') around it.
  static std::string_view trim(std::string_view s);
};

} // namespace kasdor
