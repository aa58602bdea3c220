#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "shared/systems/experience_system.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct Party;

// Who of an active party took a whole ground bag.
struct LootCascadeResult {
  bool ok = false;
  std::int64_t recipient_entity_id = -1;
  Array quest_events; // the recipient's collect events, in bag order

  Dictionary to_dict() const;
};

// Parties: the seven requests (each answered "party_error" {ok, reason}), the activity tick,
// the disconnect cleanup, shared kill experience and the loot cascade. Parties and
// invitations live in the World's memory only; nothing here is stored. Party numbers and
// leaders never come from a payload: the sender is the connection.
class PartyManager {
public:
  static constexpr std::int64_t INVITE_COOLDOWN_MS = 2000;
  static constexpr std::int64_t INVITE_EXPIRY_MS = 30000;
  static constexpr double ACTIVE_RANGE_TILES = 30.0;
  static constexpr std::int64_t AFK_TIMEOUT_MS = 300000;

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
  static Dictionary handle_pass_leadership(World& world, ClientConnection& connection,
                                           const Dictionary& payload);
  static Dictionary handle_toggle_shared_exp(World& world, ClientConnection& connection,
                                             const Dictionary& payload);

  // Every tick: recomputes each party's activity and tells the members when it changed.
  static void tick_party_activity(World& world);
  // A dropped connection: its invitations (sent and received) and pair cooldowns go, and it
  // leaves its party.
  static void leave_party_for_entity(World& world, std::int64_t entity_id, std::string_view reason);

  // The experience of a monster killed by this player, shared in equal whole shares among
  // the eligible members when the party shares and is active; otherwise the killer takes it.
  // Each member granted a share is pushed its stats; the killer only on a level gained. Returns
  // the killer's grant.
  static XpGrantResult award_kill_xp(World& world, ClientConnection& killer,
                                     std::int64_t xp_reward);
  // Gives a whole bag to the first member, leader first, whose backpack takes every item;
  // nobody changes when no member can. Removes nothing from the ground, pushes nothing.
  static LootCascadeResult try_cascade_loot(World& world, Party& party, const Array& items,
                                            std::int64_t gold);
  // Adds a picked-up bag to the party's totals and pushes its "party_update".
  static void record_loot(World& world, Party& party, const Array& items, std::int64_t gold);
  // Tells the other members who received a bag; returns the text sent.
  static std::string notify_party_loot(World& world, const Party& party,
                                       std::int64_t recipient_entity_id, const Array& items,
                                       std::int64_t gold);

private:
  static Dictionary _party_payload(World& world, const Party& party);
  static void _push_party_update(World& world, const Party& party);
  static void _broadcast_party_state_for_party(World& world, const Party& party);
  static void _notify_removed(World& world, std::int64_t entity_id);
  static void _remove_member_and_notify(World& world, Party& party, std::int64_t entity_id);
  static std::vector<std::int64_t> _compute_eligible(World& world, const Party& party,
                                                     std::int64_t now_ms);
  static void _record_party_xp(World& world, Party& party, std::int64_t amount);
};

} // namespace kasdor
