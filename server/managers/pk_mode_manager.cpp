/*
 * Flips the player-killing flag on the sender's own entity, tries to save the record at once and
 * answers with the new value. The connection must already carry a session with an entity.
 */
#include "server/managers/pk_mode_manager.hpp"

#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

Dictionary PkModeManager::handle_toggle(World& world, ClientConnection& connection,
                                        const Dictionary&) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  entity.pk_mode_enabled = !entity.pk_mode_enabled;
  if (!PersistenceService::save_character_record(world, session)) {
    // The switch holds for this session; the next save of the character stores it.
    Log::error("PkModeManager: '" + session.display_name + "' could not be saved");
  }
  // A failed save still answers ok, with the flag as it now stands in memory.
  return RequestResult::ok({{"enabled", entity.pk_mode_enabled}});
}

} // namespace kasdor
