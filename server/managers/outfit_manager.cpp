/*
 * Checks the requested outfit, sets it on the character, saves the record and announces the new
 * look, in that order.
 */
#include "server/managers/outfit_manager.hpp"

#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/appearance_broadcasts.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

Dictionary OutfitManager::handle_set_outfit(World& world, ClientConnection& connection,
                                            const Dictionary& payload) {
  // A missing outfit becomes -2, because -1 is itself an accepted choice and could not mark the
  // absence.
  const std::int64_t outfit = readers::opt_int(payload, "outfit").value_or(-2);
  if (outfit != -1 && !VocationData::has(outfit)) {
    return RequestResult::refuse("invalid_outfit");
  }
  if (!connection.session || !connection.session->entity) {
    return RequestResult::refuse("not_authenticated");
  }
  PlayerSession& session = *connection.session;
  session.entity->outfit = outfit;
  // A failed save is logged and does not undo the change: the outfit stays on the entity in
  // memory, is still announced, and the reply is ok.
  if (!PersistenceService::save_character_record(world, session)) {
    Log::warn("OutfitManager: save failed for " + session.display_name);
  }
  AppearanceBroadcasts::outfit(world, session);
  return RequestResult::ok({{"outfit", outfit}});
}

} // namespace kasdor
