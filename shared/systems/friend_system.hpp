#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kasdor {

// A friend list: character names in the order they were added. Every comparison ignores the
// letter case of ASCII letters, so a list never holds one name twice in two spellings.
class FriendSystem {
public:
  static bool has_friend(const std::vector<std::string>& friends, std::string_view name);
  // Appends the name as given; false, changing nothing, when the list already holds it.
  static bool add_friend(std::vector<std::string>& friends, std::string_view name);
  // Removes the first entry that matches; false when none does.
  static bool remove_friend(std::vector<std::string>& friends, std::string_view name);
};

} // namespace kasdor
