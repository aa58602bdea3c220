/*
 * Sends a character's current state to its own client, read from the live entity at the moment of
 * the call. Nothing is compared with an earlier push, so the caller decides when one is due, and
 * the connection's session and entity must both be set.
 */
#include "server/services/player_state_pushes.hpp"

#include "platform/clock.hpp"
#include "server/entities/player_session.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/spawn_payloads.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/hunt_helper_system.hpp"

namespace kasdor {

void PlayerStatePushes::stats(World& world, const ClientConnection& connection) {
  world.push_to(connection.peer_id, NetworkProtocol::STATS_UPDATE,
                SpawnPayloads::stats_payload(*connection.session->entity, *connection.session));
}

void PlayerStatePushes::stamina(World& world, const ClientConnection& connection) {
  world.push_to(connection.peer_id, NetworkProtocol::STAMINA_UPDATE,
                SpawnPayloads::stamina_payload(*connection.session->entity));
}

void PlayerStatePushes::skills(World& world, const ClientConnection& connection) {
  // The whole skill set goes out, not just the skill that changed.
  world.push_to(connection.peer_id, NetworkProtocol::SKILLS_UPDATE,
                Dictionary{{"skills", connection.session->entity->skills}});
}

void PlayerStatePushes::hunt_helper_state(World& world, const ClientConnection& connection) {
  // The state is built against the server's clock in whole Unix seconds, read anew for each push.
  world.push_to(connection.peer_id, NetworkProtocol::HUNT_HELPER_UPDATE,
                HuntHelperSystem::build_state_payload(connection.session->entity->hunt_helper,
                                                      Clock::unix_seconds_int()));
}

} // namespace kasdor
