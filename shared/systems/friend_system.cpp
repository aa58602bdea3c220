/*
 * Searches and edits a list of names that the caller owns, with one case-insensitive scan behind
 * all three operations.
 */
#include "shared/systems/friend_system.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace kasdor {

namespace {

// The iterator points into the caller's list and is good only until that list changes.
std::vector<std::string>::const_iterator find_name(const std::vector<std::string>& friends,
                                                   std::string_view name) {
  return std::find_if(friends.begin(), friends.end(),
                      [&](const std::string& f) { return text::equals_ignoring_case(f, name); });
}

} // namespace

bool FriendSystem::has_friend(const std::vector<std::string>& friends, std::string_view name) {
  return find_name(friends, name) != friends.end();
}

bool FriendSystem::add_friend(std::vector<std::string>& friends, std::string_view name) {
  if (has_friend(friends, name))
    return false;
  friends.emplace_back(name);
  return true;
}

bool FriendSystem::remove_friend(std::vector<std::string>& friends, std::string_view name) {
  auto it = find_name(friends, name);
  if (it == friends.end())
    return false;
  // Erasing moves the later names up by one, which keeps the order of adding.
  friends.erase(it);
  return true;
}

} // namespace kasdor
