#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// Wearing, taking off and drinking: "equip_request" and "unequip_request" answered as
// "equip_result", "use_item_request" as "use_item_result". The character changes in memory
// only; it reaches the store with its next save. A refusal changes nothing, and no piece is
// ever lost: an item that would find no room in the backpack stays where it is
// ("inventory_full").
class ServerInventoryManager {
public:
  enum class Restores { MANA, HEALTH };
  struct ConsumablePotion {
    std::string_view item_name;
    Restores restores;
    double amount;
  };
  // The only items that can be used.
  static constexpr std::array<ConsumablePotion, 2> CONSUMABLE_POTIONS{{
      {"Small Mana Potion", Restores::MANA, 30.0},
      {"Small Health Potion", Restores::HEALTH, 50.0},
  }};
  // One deadline for both potions, whoever drinks them.
  static constexpr std::int64_t POTION_COOLDOWN_MS = 1000;

  // {item_index}: the backpack entry goes into its slot; what the slot held comes back into
  // the backpack. Queues "stats_update" on success.
  static Dictionary handle_equip(World& world, ClientConnection& connection,
                                 const Dictionary& payload);
  // {slot}: the worn entry goes back into the backpack. Queues "stats_update" on success.
  static Dictionary handle_unequip(World& world, ClientConnection& connection,
                                   const Dictionary& payload);
  // {item_name}: drinks one potion. Sends, queues and saves nothing itself, so the hunt helper
  // can drink through it on the player's behalf under the same checks and cooldown.
  static Dictionary handle_use_item(World& world, ClientConnection& connection,
                                    const Dictionary& payload);
};

} // namespace kasdor
