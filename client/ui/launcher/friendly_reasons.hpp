#pragma once

#include <string>
#include <string_view>

namespace kasdor {

// The sentences the launcher shows for the reason codes of the login server, of the provider
// sign-in and of its own.
class FriendlyReasons {
public:
  // The sentence, or the code itself when there is none.
  static std::string sentence(std::string_view reason);
  // Whether the table holds the code.
  static bool has(std::string_view reason);
};

} // namespace kasdor
