#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;
struct PlayerEntity;

// Ground bags: "pickup_request" {drop_id} takes one whole bag ("pickup_result"), and the hunt
// helper's auto pickup takes chosen entries out of every bag within reach. Bags live on the
// World's floors; nothing here is stored, and the character reaches the store with its next
// save. A refusal changes nothing: no bag, backpack or purse moves, and no coin or item is
// ever made or lost (a gold sum that would overflow refuses like a full backpack).
class LootManager {
public:
  static Dictionary handle_pickup(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
  // Entry by entry into the player's own backpack; {ok, items, gold_gained, gold, message} or
  // a refusal. Queues only the removal of bags it empties.
  static Dictionary handle_auto_pickup(World& world, ClientConnection& connection,
                                       const Array& item_names);

  // Anybody for a bag without owner (-1); the owner; a member of the owner's party.
  static bool _can_collect(const World& world, std::int64_t owner_entity_id,
                           std::int64_t taker_entity_id);
  // The whole bag into this player's backpack and purse, or nothing at all (an entry that does
  // not fit, a purse that would overflow); the collect events it causes are appended.
  static bool _give_whole_bag(World& world, PlayerEntity& player, const Array& items,
                              std::int64_t gold, Array& quest_events);
};

} // namespace kasdor
