/*
 * Takes a chat line from a player with a session, cleans it and delivers it to the party, the
 * guild or everyone. A message passes the cooldown, cleaning and length checks, then one channel
 * branch finds the receivers, starts the next cooldown and pushes the same line to each. Only
 * global lines enter world.chat_history, which send_history() replays to a single peer.
 */
#include "server/managers/chat_manager.hpp"

#include <memory>
#include <vector>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "platform/text.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/guild_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/entities/party.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

using P = NetworkProtocol;

constexpr std::string_view WARNING = "warning";

bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

Dictionary chat_line(const PlayerSession& sender, const std::string& text,
                     std::string_view channel) {
  return Dictionary{{"sender_name", sender.display_name},
                    {"sender_level", sender.entity ? sender.entity->level : 1},
                    {"text", text},
                    {"channel", channel}};
}

void notify(World& world, int peer_id, std::string_view text, std::string_view level) {
  world.push_to(peer_id, P::SYSTEM_MESSAGE, Dictionary{{"text", text}, {"level", level}});
}

} // namespace

// Works on code points, so neither the filter nor the trimming can split a multi-byte character.
// Controls are dropped, not replaced: a tab between "a" and "b" leaves "ab".
std::string ChatManager::_sanitize(std::string_view raw) {
  std::vector<char32_t> kept;
  for (char32_t c : text::decode_utf8(raw)) {
    if (!is_control(c))
      kept.push_back(c);
  }
  // Controls are gone by now, so these tests trim plain spaces. A text of nothing but spaces ends
  // with begin equal to end and comes out empty, which the handler refuses.
  std::size_t begin = 0;
  std::size_t end = kept.size();
  while (begin < end && kept[begin] <= 0x20)
    ++begin;
  while (end > begin && kept[end - 1] <= 0x20)
    --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i)
    text::append_utf8(out, kept[i]);
  return out;
}

std::size_t ChatManager::length(std::string_view cleaned) {
  // A cleaned text is valid UTF-8: every byte but a continuation byte begins a code point.
  std::size_t n = 0;
  for (char c : cleaned) {
    // Continuation bytes have the form 10xxxxxx. U+00E9 is the bytes C3 A9: C3 masks to C0 and
    // counts, A9 masks to 80 and does not, so the length is 1.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++n;
  }
  return n;
}

Dictionary ChatManager::handle_chat_message(World& world, ClientConnection& connection,
                                            const Dictionary& payload) {
  if (!connection.session)
    return RequestResult::refuse("not_authenticated");
  PlayerSession& sender = *connection.session;
  const int peer_id = connection.peer_id;
  const std::int64_t now = Clock::now_ms();
  // The next cooldown is set inside the channel branches, after their refusals, so an empty,
  // overlong or undeliverable message does not delay the player's next try.
  if (now < sender.next_chat_ready_ms) {
    notify(world, peer_id, "Please wait before sending another message.", WARNING);
    return RequestResult::refuse("rate_limited");
  }
  const std::string cleaned = _sanitize(readers::read_string(payload, "text"));
  if (cleaned.empty())
    return RequestResult::refuse("empty_message");
  // Measured after cleaning and in code points, so outer spaces and accented letters cost the
  // sender nothing extra.
  if (length(cleaned) > MAX_MESSAGE_LENGTH)
    return RequestResult::refuse("message_too_long");

  const std::string channel = readers::read_string(payload, "channel");
  if (channel == CHANNEL_PARTY) {
    std::shared_ptr<Party> party = world.find_party_for_entity(sender.entity_id);
    if (!party) {
      notify(world, peer_id, "You are not in a party.", WARNING);
      return RequestResult::refuse("not_in_party");
    }
    sender.next_chat_ready_ms = now + CHAT_COOLDOWN_MS;
    const Dictionary line = chat_line(sender, cleaned, CHANNEL_PARTY);
    // Members without a connection are passed over; the line is not kept for them.
    for (const Variant& member : party->member_entity_ids) {
      if (std::shared_ptr<ClientConnection> c = world.get_player_connection(member.to_int(-1)))
        world.push_to(c->peer_id, P::CHAT_MESSAGE, line);
    }
    return RequestResult::ok();
  }
  if (channel == CHANNEL_GUILD) {
    // Must come before listed_guild(), which searches the loaded guilds.
    GuildService::ensure_loaded(world);
    // A guild id left on a character that the guild no longer lists is no membership.
    const GuildEntry* guild = GuildService::listed_guild(world, sender);
    if (!guild) {
      notify(world, peer_id, "You are not in a guild.", WARNING);
      return RequestResult::refuse("not_in_guild");
    }
    sender.next_chat_ready_ms = now + CHAT_COOLDOWN_MS;
    const Dictionary line = chat_line(sender, cleaned, CHANNEL_GUILD);
    for (const GuildMember& member : guild->members) {
      if (!member.is_entry())
        continue;
      // Guild members are matched to connections by character name, where party members are
      // matched by entity id.
      if (std::shared_ptr<ClientConnection> c = world.find_player_connection_by_name(member.name))
        world.push_to(c->peer_id, P::CHAT_MESSAGE, line);
    }
    return RequestResult::ok();
  }
  // Any other channel, or none, is global.
  sender.next_chat_ready_ms = now + CHAT_COOLDOWN_MS;
  const Dictionary line = chat_line(sender, cleaned, CHANNEL_GLOBAL);
  world.chat_history.push_back(line);
  // New lines go to the back, so the oldest are removed from the front until MAX_HISTORY remain.
  while (world.chat_history.size() > MAX_HISTORY)
    world.chat_history.erase(world.chat_history.begin());
  for (const auto& [receiver, c] : world.connections)
    world.push_to(receiver, P::CHAT_MESSAGE, line);
  return RequestResult::ok();
}

void ChatManager::send_history(World& world, int peer_id) {
  const Array& history = world.chat_history;
  // Start of the newest MAX_HISTORY lines: with a limit of 50, 60 lines start at index 10. A
  // shorter history starts at 0, which also keeps the unsigned subtraction from wrapping.
  const std::size_t first = history.size() > MAX_HISTORY ? history.size() - MAX_HISTORY : 0;
  Array messages(history.begin() + static_cast<std::ptrdiff_t>(first), history.end());
  world.push_to(peer_id, P::CHAT_HISTORY, Dictionary{{"messages", std::move(messages)}});
}

void ChatManager::broadcast_system_message(World& world, std::string_view text,
                                           std::string_view level) {
  for (const auto& [peer_id, connection] : world.connections)
    notify(world, peer_id, text, level);
}

} // namespace kasdor
