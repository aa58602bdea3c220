#include "server/managers/chat_manager.hpp"

#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

void ChatManager::send_history(World& world, int peer_id) {
  const Array& history = world.chat_history;
  const std::size_t first =
      history.size() > MAX_HISTORY_SENT ? history.size() - MAX_HISTORY_SENT : 0;
  Array messages(history.begin() + static_cast<std::ptrdiff_t>(first), history.end());
  world.push_to(peer_id, NetworkProtocol::CHAT_HISTORY,
                Dictionary{{"messages", std::move(messages)}});
}

void ChatManager::broadcast_system_message(World& world, std::string_view text,
                                           std::string_view level) {
  for (const auto& [peer_id, connection] : world.connections) {
    world.push_to(peer_id, NetworkProtocol::SYSTEM_MESSAGE,
                  Dictionary{{"text", text}, {"level", level}});
  }
}

} // namespace kasdor
