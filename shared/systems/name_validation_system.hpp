#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

// What user names, character names and passwords may be. Lengths count code points.
// Each check answers a NameCheckResult: {"valid": bool, "reason": "" or a reason code}.
class NameValidationSystem {
public:
  static constexpr int MIN_USERNAME_LENGTH = 4;
  static constexpr int MAX_USERNAME_LENGTH = 20;
  static constexpr int MIN_CHARACTER_NAME_LENGTH = 3;
  static constexpr int MAX_CHARACTER_NAME_LENGTH = 20;
  static constexpr int MIN_PASSWORD_LENGTH = 6;

  static const std::array<std::string_view, 16> RESERVED_WORDS;
  static const std::array<std::string_view, 20> OFFENSIVE_WORDS;

  static Dictionary validate_username(std::string_view username);
  static Dictionary validate_character_name(std::string_view name);
  static Dictionary validate_password(std::string_view password);
  // Trimmed, single-spaced, each word capitalised.
  static std::string normalize_character_name(std::string_view name);

  // Code points of UTF-8 text; every byte that is not part of a valid sequence counts as one.
  static std::size_t code_point_count(std::string_view text);
};

} // namespace kasdor
