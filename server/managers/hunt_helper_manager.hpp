#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

// The hunt helper on the game server: its purchase for premium coins, its settings and, once
// per world tick and player, the heals, potions and auto loot it does on the player's behalf
// through the same handlers a client's requests use (so every cooldown and cost holds). The
// record is the character's `hunt_helper`; the timing fields live in the session.
class HuntHelperManager {
public:
  static constexpr std::int64_t AUTO_LOOT_CHECK_INTERVAL_MS = 500;

  // Payload ignored. The state, ok and kasdor_coins; "insufficient_kasdor_coins", or
  // "storage_error" when the save fails (coins and end are then as before).
  static Dictionary handle_purchase(World& world, ClientConnection& connection,
                                    const Dictionary& payload);
  // Cleans and stores the settings (the stored end is kept); the state with ok. Never fails.
  static Dictionary handle_config_request(World& world, ClientConnection& connection,
                                          const Dictionary& payload);
  // The hunt helper's turn for one player: the lapse notice, then, while it runs and the
  // character lives, self-heal, friend heal, potions and auto loot, each success pushed.
  static void tick(World& world, ClientConnection& connection, MapInstance& instance,
                   std::int64_t now_ms, std::int64_t now_unix, Scheduler& scheduler);
};

} // namespace kasdor
