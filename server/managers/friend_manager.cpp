#include "server/managers/friend_manager.hpp"

#include <algorithm>

#include "server/entities/player_session.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

void FriendManager::notify_status_change(World& world, std::string_view character_name,
                                         bool online) {
  for (const auto& [peer_id, connection] : world.connections) {
    if (!connection || !connection->session)
      continue;
    const auto& friends = connection->session->friends;
    if (std::find(friends.begin(), friends.end(), character_name) == friends.end())
      continue;
    world.push_to(peer_id, NetworkProtocol::FRIEND_STATUS_UPDATE,
                  Dictionary{{"character_name", character_name}, {"online", online}});
  }
}

} // namespace kasdor
