#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct GuildEntry;

// The guild requests. Rights come from the guild's own member list (the rank of the actor's
// name there), never from the rank copy on the character. Every change of one request (the
// guild state and each changed character) is written as one group before anything live
// changes; a group that cannot be written changes nothing and answers "storage_error", as does
// every request while the stored guilds record cannot be read.
class GuildManager {
public:
  static constexpr std::int64_t INVITE_EXPIRY_MS = 60000;
  // The log entries a GuildPayload carries, newest first.
  static constexpr std::size_t PAYLOAD_LOG_ENTRIES = 50;

  static Dictionary handle_create(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
  static Dictionary handle_info(World& world, ClientConnection& connection,
                                const Dictionary& payload);
  static Dictionary handle_invite_send(World& world, ClientConnection& connection,
                                       const Dictionary& payload);
  static Dictionary handle_invite_accept(World& world, ClientConnection& connection,
                                         const Dictionary& payload);
  static Dictionary handle_invite_reject(World& world, ClientConnection& connection,
                                         const Dictionary& payload);
  static Dictionary handle_leave(World& world, ClientConnection& connection,
                                 const Dictionary& payload);
  static Dictionary handle_kick(World& world, ClientConnection& connection,
                                const Dictionary& payload);
  static Dictionary handle_promote(World& world, ClientConnection& connection,
                                   const Dictionary& payload);
  static Dictionary handle_demote(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
  static Dictionary handle_transfer_leadership(World& world, ClientConnection& connection,
                                               const Dictionary& payload);
  static Dictionary handle_disband(World& world, ClientConnection& connection,
                                   const Dictionary& payload);

  // The guild as one member sees it; member views built once (offline ones from their saves)
  // serve every payload of one update.
  static Array member_views(const World& world, const GuildEntry& guild);
  static Dictionary guild_payload(const GuildEntry& guild, const Array& views,
                                  std::int64_t viewer_rank, std::int64_t viewer_coins);
  // "guild_update" to every connected member, each with its own rank and balance.
  static void update_online_members(World& world, std::int64_t guild_id);
};

} // namespace kasdor
