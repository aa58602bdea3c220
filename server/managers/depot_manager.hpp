#pragma once

#include <cstddef>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct PlayerSession;

// "depot_open" {npc_id}, "depot_deposit_request" {item_index} and "depot_withdraw_request"
// {depot_uid}, each answered with a SuccessResult: the depot content on success ("depot_content"
// or "depot_update"), else "depot_error". The session's list is the depot while the character
// plays. A move writes the depot and the character as one group and changes the session only
// once that group is committed; a refusal, or a group the store did not write
// ("storage_error"), changes nothing.
class DepotManager {
public:
  // The entries a reply carries; the rest show as earlier ones leave.
  static constexpr std::size_t CONTENT_LIMIT = 100;

  // A depot NPC on the player's floor, at any distance: "npc_not_found" otherwise.
  static Dictionary handle_open(World& world, ClientConnection& connection,
                                const Dictionary& payload);
  // Anywhere, with or without an open depot: "item_not_found", "depot_full".
  static Dictionary handle_deposit(World& world, ClientConnection& connection,
                                   const Dictionary& payload);
  // "item_not_found", "no_space".
  static Dictionary handle_withdraw(World& world, ClientConnection& connection,
                                    const Dictionary& payload);

  // {success, reason, depot_items (the first CONTENT_LIMIT), depot_total_count, items}.
  static Dictionary content(const PlayerSession& session);
};

} // namespace kasdor
