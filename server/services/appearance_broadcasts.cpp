/*
 * Packs one look change into a dictionary and broadcasts it on the map the session is on, keeping
 * no state.
 */
#include "server/services/appearance_broadcasts.hpp"

#include "server/entities/player_session.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"

namespace kasdor {

void AppearanceBroadcasts::outfit(World& world, const PlayerSession& session) {
  // The outfit is read from the live entity, so the session must have one and the change must
  // already be applied to it.
  world.broadcast(NetworkProtocol::PLAYER_OUTFIT_UPDATE,
                  Dictionary{{"entity_id", session.entity_id}, {"outfit", session.entity->outfit}},
                  session.map_id);
}

void AppearanceBroadcasts::supporter_state(World& world, const PlayerSession& session,
                                           bool is_supporter) {
  world.broadcast(NetworkProtocol::PLAYER_SUPPORTER_STATE,
                  Dictionary{{"entity_id", session.entity_id}, {"is_supporter", is_supporter}},
                  session.map_id);
}

} // namespace kasdor
