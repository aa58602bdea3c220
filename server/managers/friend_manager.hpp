#pragma once

#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// Friend lists and private messages. A character counts as online while a connection (never a
// ghost) carries its name, letter case aside. Every change to a list is saved at once.
class FriendManager {
public:
  // "friend_add_request" / "friend_remove_request" {character_name}: answered as
  // "friend_error" {ok} or {ok false, reason}; a success also pushes "friend_list_update".
  static Dictionary handle_add(World& world, ClientConnection& connection,
                               const Dictionary& payload);
  static Dictionary handle_remove(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
  // "friend_list_request": the FriendListPayload {friends: [{name, online}]}.
  static Dictionary handle_list(World& world, ClientConnection& connection,
                                const Dictionary& payload);
  // "private_message_request" {target_name, text}: answered as "private_message_error" {ok}, or
  // {ok false, reason, target_name}; shares the chat's cleaning, limit and cooldown.
  static Dictionary handle_private_message(World& world, ClientConnection& connection,
                                           const Dictionary& payload);

  // Queues "friend_status_update" {character_name, online} to every connection whose friend
  // list holds the name.
  static void notify_status_change(World& world, std::string_view character_name, bool online);
};

} // namespace kasdor
