#pragma once

#include <cstdint>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;
struct MapInstance;

// What a kill's experience did to the killer.
struct XpGrantResult {
  std::int64_t xp_gained = 0;
  double new_xp = 0.0;
  double new_max_xp = 0.0;
  std::int64_t new_level = 0;
  bool leveled_up = false;
};

class PartyManager {
public:
  // Whether each party is active. Until parties are built it does nothing.
  static void tick_party_activity(World& world);
  // Drops the entity's party invitations and takes it out of its party. Until parties are
  // built there is nothing to leave.
  static void leave_party_for_entity(World& world, std::int64_t entity_id, std::string_view reason);
  // The experience of a monster killed by this player. A killer in no party takes the whole
  // reward; the party's share and its total are the party rules' (the party requests add
  // them), so a killer in a party takes the whole reward too for now.
  static XpGrantResult award_kill_xp(World& world, ClientConnection& killer,
                                     std::int64_t xp_reward);
  // Adds experience; a level gained recomputes the stats, fills hp and mana and pushes the
  // stats, as does a forced push.
  static XpGrantResult _grant_xp(World& world, ClientConnection& connection, std::int64_t amount,
                                 bool force_push);
};

} // namespace kasdor
