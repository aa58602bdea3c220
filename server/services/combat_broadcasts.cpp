/*
 * Sends fight-related state to the clients of one floor. Most methods only pack values that the
 * caller has already settled; update_pz_state() also works out the protection-zone flag from the
 * player's position and broadcasts it only on a change.
 */
#include "server/services/combat_broadcasts.hpp"

#include "server/entities/player_session.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/entities/entity.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"

namespace kasdor {
namespace {

// "player_pz_state" with the session's flag.
void pz_state(World& world, const PlayerSession& session) {
  // The flag is read from the session, so this must run after it has been updated.
  world.broadcast(NetworkProtocol::PLAYER_PZ_STATE,
                  Dictionary{{"entity_id", session.entity_id}, {"in_pz", session.is_in_pz}},
                  session.map_id);
}

} // namespace

void CombatBroadcasts::entity_damaged(World& world, std::int64_t entity_id, const Entity& entity,
                                      const std::string& floor_id) {
  // The id and floor are passed separately because a plain Entity is enough here and no player
  // session is needed.
  world.broadcast(
      NetworkProtocol::ENTITY_DAMAGED,
      Dictionary{{"entity_id", entity_id}, {"hp", entity.hp}, {"max_hp", entity.max_hp}}, floor_id);
}

void CombatBroadcasts::combat_state(World& world, const PlayerSession& session) {
  world.broadcast(
      NetworkProtocol::PLAYER_STATE_UPDATE,
      Dictionary{{"entity_id", session.entity_id}, {"combat_state", session.entity->combat_state}},
      session.map_id);
}

void CombatBroadcasts::login_protect_state(World& world, const PlayerSession& session,
                                           bool is_protected) {
  // The state comes from the caller and is not read from the session, unlike the combat state
  // above.
  world.broadcast(NetworkProtocol::PLAYER_LOGIN_PROTECT_STATE,
                  Dictionary{{"entity_id", session.entity_id}, {"protected", is_protected}},
                  session.map_id);
}

bool CombatBroadcasts::update_pz_state(World& world, ClientConnection& connection,
                                       MapInstance& instance) {
  PlayerSession& session = *connection.session;
  // The position is in world coordinates and must be converted to a tile before the map can be
  // asked.
  const bool on_protection_tile =
      instance.is_protection_zone(MovementSystem::world_to_tile(session.position));
  // Walking from one protected tile to another changes nothing, so no message goes out; only
  // crossing the zone's edge does.
  if (!PlayerStateSystem::update_pz_state(session.is_in_pz, on_protection_tile))
    return false;
  pz_state(world, session);
  return true;
}

} // namespace kasdor
