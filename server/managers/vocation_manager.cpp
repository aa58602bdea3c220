/*
 * Changes a character's vocation on request: it validates the number, updates the entity in
 * memory, recalculates its stats, saves the record and pushes the new stats. A refusal happens
 * before anything is changed, whereas a failed save is only logged and the request still succeeds.
 */
#include "server/managers/vocation_manager.hpp"

#include "platform/log.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/world.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

Dictionary VocationManager::handle_set_vocation(World& world, ClientConnection& connection,
                                                const Dictionary& payload) {
  // A payload without a usable number becomes -1 and goes through the same lookup as a number sent
  // by the client.
  const std::int64_t vocation = readers::opt_int(payload, "vocation").value_or(-1);
  if (!VocationData::has(vocation))
    return RequestResult::refuse("invalid_vocation");
  if (!connection.session || !connection.session->entity) {
    return RequestResult::refuse("not_authenticated");
  }
  PlayerSession& session = *connection.session;
  session.entity->vocation = vocation;
  // Has to follow the assignment and precede the save and the push, so that both work on the
  // recalculated entity.
  StatCalculator::recalculate(*session.entity);
  // The change stands in memory and is saved again when the player leaves.
  if (!PersistenceService::save_character_record(world, session)) {
    Log::warn("VocationManager: save failed for " + session.display_name);
  }
  PlayerStatePushes::stats(world, connection);
  return RequestResult::ok({{"vocation", vocation}});
}

} // namespace kasdor
