#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant.hpp"
#include "shared/config/chat_config.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// The game server's chat: "chat_message_request" on the global, party and guild channels, the
// global history handed to a player entering the world, and the system notices every feature
// uses to tell players something in words. Holds nothing between calls.
class ChatManager {
public:
  static constexpr std::size_t MAX_MESSAGE_LENGTH = ChatConfig::MAX_MESSAGE_LENGTH;
  static constexpr std::int64_t CHAT_COOLDOWN_MS = ChatConfig::CHAT_COOLDOWN_MS;
  static constexpr std::size_t MAX_HISTORY = ChatConfig::MAX_HISTORY;
  static constexpr std::string_view CHANNEL_GLOBAL = ChatConfig::CHANNEL_GLOBAL;
  static constexpr std::string_view CHANNEL_PARTY = ChatConfig::CHANNEL_PARTY;
  static constexpr std::string_view CHANNEL_GUILD = ChatConfig::CHANNEL_GUILD;

  // Answered as "error_result" {ok} or {ok false, reason}. The sender is the connection; a
  // sender name in the payload is ignored.
  static Dictionary handle_chat_message(World& world, ClientConnection& connection,
                                        const Dictionary& payload);

  // Valid UTF-8 without control characters (U+0000..U+001F, U+007F) and without leading or
  // trailing spaces. Each byte that does not begin a valid sequence becomes U+FFFD first, so
  // what is counted is what is relayed.
  static std::string _sanitize(std::string_view text);
  // Code points of a cleaned text.
  static std::size_t length(std::string_view cleaned);

  // Queues "chat_history" {messages: the global history, oldest first} to one peer.
  static void send_history(World& world, int peer_id);
  // Queues "system_message" {text, level} to every connection, in table order.
  static void broadcast_system_message(World& world, std::string_view text,
                                       std::string_view level = "system");
};

} // namespace kasdor
