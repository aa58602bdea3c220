#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kasdor {

// What the NPC panels tell the player when the server refuses a request, and how they read the
// numbers typed into their fields.
class NpcReasonTexts {
public:
  // The text for a refused NPC request; a reason without its own text reads "Failed: " and the
  // reason code.
  static std::string for_reason(std::string_view reason);

  // A typed whole number: an optional sign and digits, nothing else, within 64 bits. Anything
  // else (letters, blanks, a number too large) is not a number.
  static std::optional<std::int64_t> parse_typed_int(std::string_view text);
  // The typed number, or 0 when the text is not one (the panels refuse 0 themselves).
  static std::int64_t typed_int_or_zero(std::string_view text) {
    return parse_typed_int(text).value_or(0);
  }
};

} // namespace kasdor
