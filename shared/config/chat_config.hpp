#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kasdor {

// Limits of chat lines and private messages. The server enforces them; the client's chat
// fields stop at the same length so a player is not refused for what the field let through.
struct ChatConfig {
  // Code points after cleaning.
  static constexpr std::size_t MAX_MESSAGE_LENGTH = 255;
  // After an accepted chat line or private message, before the same player may send again.
  static constexpr std::int64_t CHAT_COOLDOWN_MS = 1000;
  // Global lines kept for players who enter the world.
  static constexpr std::size_t MAX_HISTORY = 100;

  static constexpr std::string_view CHANNEL_GLOBAL = "global";
  static constexpr std::string_view CHANNEL_PARTY = "party";
  static constexpr std::string_view CHANNEL_GUILD = "guild";
};

} // namespace kasdor
