/*
 * Answers friend-list and private-message requests from the requester's live session and pushes
 * the outcome to the connections concerned. A list change copies the current list, edits the
 * session's list in place, then saves it; the copy goes back if the save fails. Adding first
 * resolves the typed name to the stored character's spelling, so offline characters can be added,
 * while messages need a connected recipient. A refusal travels only in the return value, since the
 * pushes of a request come after its checks and its save.
 */
#include "server/managers/friend_manager.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/chat_manager.hpp"
#include "server/services/character_lookup_service.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/friend_system.hpp"
#include "shared/systems/name_validation_system.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

// Characters of code 32 or below come off both ends (names are ASCII-trimmed, never folded).
std::string trimmed(const Dictionary& payload, std::string_view key) {
  return std::string(text::trim_controls(readers::read_string(payload, key)));
}

// The stored character's own spelling of a name typed in any case. The spellings a player most
// likely typed are tried first; only a miss pays for the walk over every stored name.
std::optional<std::string> find_saved_name(const std::string& typed) {
  const std::string normalized = NameValidationSystem::normalize_character_name(typed);
  for (const std::string& guess : {typed, normalized}) {
    // Normalizing may alter more than letter case, and such a guess would name a different
    // character, so it has to match the typed text before the store is asked.
    if (text::equals_ignoring_case(guess, typed) &&
        DatabaseService::record_exists(PersistenceService::PLAYERS_TABLE, guess)) {
      return guess;
    }
  }
  // Two stored names that differ only in case both match here; the first in list order wins. The
  // loop variable is a reference, so without the explicit move the string would be copied.
  for (std::string& name : PersistenceService::list_player_names()) {
    if (text::equals_ignoring_case(name, typed))
      return std::move(name);
  }
  return std::nullopt;
}

// Presence is looked up per name while the payload is built, so it is a snapshot; later changes
// reach the client through notify_status_change.
Dictionary list_payload(const World& world, const std::vector<std::string>& friends) {
  Array entries;
  entries.reserve(friends.size());
  for (const std::string& name : friends) {
    entries.emplace_back(Dictionary{
        {"name", name}, {"online", CharacterLookupService::find_online(world, name) != nullptr}});
  }
  return Dictionary{{"friends", std::move(entries)}};
}

// Saves the changed list; on failure the change is undone so memory and store agree.
Dictionary save_and_push(World& world, ClientConnection& connection,
                         std::vector<std::string> before) {
  // Expects a connection with a session whose list is already edited; before must be the list as
  // it stood ahead of that edit, or the undo would restore the wrong state.
  PlayerSession& session = *connection.session;
  Array stored(session.friends.begin(), session.friends.end());
  if (!PersistenceService::save_player_friends(session.display_name, stored)) {
    Log::error("FriendManager: friend list of '" + session.display_name + "' was not saved");
    session.friends = std::move(before);
    return RequestResult::refuse("storage_error");
  }
  world.push_to(connection.peer_id, P::FRIEND_LIST_UPDATE, list_payload(world, session.friends));
  return RequestResult::ok();
}

} // namespace

Dictionary FriendManager::handle_add(World& world, ClientConnection& connection,
                                     const Dictionary& payload) {
  if (!connection.session)
    return RequestResult::refuse("not_authenticated");
  PlayerSession& session = *connection.session;
  const std::string wanted = trimmed(payload, "character_name");
  if (wanted.empty())
    return RequestResult::refuse("empty_name");
  const std::optional<std::string> saved = find_saved_name(wanted);
  if (!saved)
    return RequestResult::refuse("character_not_found");
  if (text::equals_ignoring_case(*saved, session.display_name))
    return RequestResult::refuse("cannot_add_self");
  // add_friend edits the session's list directly, so the copy has to be taken first. A false
  // result returns without restoring it, which relies on a refused add leaving the list as it was.
  std::vector<std::string> before = session.friends;
  if (!FriendSystem::add_friend(session.friends, *saved))
    return RequestResult::refuse("already_friends");
  return save_and_push(world, connection, std::move(before));
}

Dictionary FriendManager::handle_remove(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  if (!connection.session)
    return RequestResult::refuse("not_authenticated");
  PlayerSession& session = *connection.session;
  std::vector<std::string> before = session.friends;
  // Unlike adding, removal does not consult the stored characters, so an entry stays removable
  // even when no character of that name exists any more.
  if (!FriendSystem::remove_friend(session.friends, trimmed(payload, "character_name")))
    return RequestResult::refuse("not_a_friend");
  return save_and_push(world, connection, std::move(before));
}

Dictionary FriendManager::handle_list(World& world, ClientConnection& connection,
                                      const Dictionary&) {
  // Without a session the answer is an empty list, not a refusal, so the reply keeps one shape.
  if (!connection.session)
    return list_payload(world, {});
  return list_payload(world, connection.session->friends);
}

Dictionary FriendManager::handle_private_message(World& world, ClientConnection& connection,
                                                 const Dictionary& payload) {
  const std::string target = trimmed(payload, "target_name");
  auto refuse = [&](std::string_view reason) {
    return RequestResult::refuse(reason, Dictionary{{"target_name", target}});
  };
  if (!connection.session)
    return refuse("not_authenticated");
  PlayerSession& writer = *connection.session;
  if (target.empty())
    return refuse("empty_target");
  const std::int64_t now = Clock::now_ms();
  // Only read here; the next ready time is set after the last check, so a refused message costs no
  // cooldown. A time equal to the ready time passes.
  if (now < writer.next_chat_ready_ms)
    return refuse("rate_limited");
  const std::string cleaned = ChatManager::_sanitize(readers::read_string(payload, "text"));
  if (cleaned.empty())
    return refuse("empty_message");
  // Measured on the cleaned text, because that is what gets sent.
  if (ChatManager::length(cleaned) > ChatManager::MAX_MESSAGE_LENGTH)
    return refuse("message_too_long");
  std::shared_ptr<ClientConnection> recipient = CharacterLookupService::find_online(world, target);
  if (!recipient)
    return refuse("target_offline");
  if (recipient->session->entity_id == writer.entity_id)
    return refuse("cannot_message_self");
  writer.next_chat_ready_ms = now + ChatManager::CHAT_COOLDOWN_MS;
  const std::string& recipient_name = recipient->session->display_name;
  // Each side's other_name is the opposite party: when Ana writes to Bruno, her copy carries Bruno
  // and his carries Ana, with Ana as the sender in both.
  world.push_to(connection.peer_id, P::PRIVATE_MESSAGE,
                Dictionary{{"sender_name", writer.display_name},
                           {"other_name", recipient_name},
                           {"text", cleaned}});
  world.push_to(recipient->peer_id, P::PRIVATE_MESSAGE,
                Dictionary{{"sender_name", writer.display_name},
                           {"other_name", writer.display_name},
                           {"text", cleaned}});
  return RequestResult::ok();
}

void FriendManager::notify_status_change(World& world, std::string_view character_name,
                                         bool online) {
  // Being listed is enough: the named character's own friend list plays no part. Each call walks
  // the whole connection table, and entries without a session have no list to search.
  for (const auto& [peer_id, connection] : world.connections) {
    if (!connection || !connection->session)
      continue;
    if (!FriendSystem::has_friend(connection->session->friends, character_name))
      continue;
    world.push_to(peer_id, P::FRIEND_STATUS_UPDATE,
                  Dictionary{{"character_name", character_name}, {"online", online}});
  }
}

} // namespace kasdor
