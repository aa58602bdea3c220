#pragma once

#include <cstddef>
#include <string_view>

namespace kasdor {

class World;

// The game server's chat. For now: the history a player gets on entering and the system notices.
class ChatManager {
public:
  static constexpr std::size_t MAX_HISTORY_SENT = 100;

  // Queues "chat_history" {messages: the global history, oldest first, at most 100} to one peer.
  static void send_history(World& world, int peer_id);
  // Queues "system_message" {text, level} to every connection, in table order.
  static void broadcast_system_message(World& world, std::string_view text,
                                       std::string_view level = "system");
};

} // namespace kasdor
