#pragma once

#include <string_view>

namespace kasdor {

class World;

// Friend lists. For now: telling the players who list a character that it came or went.
class FriendManager {
public:
  // Queues "friend_status_update" {character_name, online} to every connection whose friend
  // list holds the name.
  static void notify_status_change(World& world, std::string_view character_name, bool online);
};

} // namespace kasdor
