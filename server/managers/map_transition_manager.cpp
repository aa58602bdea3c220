/*
 * Takes a player along a registered link to another floor and answers with the place of arrival.
 * The client supplies only the link's id; floors and position come from the registry.
 */
#include "server/managers/map_transition_manager.hpp"

#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

// Expects a connection that already has a session. All checks come before the move, so a refusal
// leaves the player in place.
Dictionary MapTransitionManager::handle_transition(World& world, ClientConnection& connection,
                                                   const Dictionary& payload) {
  PlayerSession& session = *connection.session;
  const std::string id = readers::read_string(payload, "transition_id");
  std::optional<MapTransitionDefinition> transition = MapRegistry::instance().get_transition(id);
  // A link into a floor this world does not hold leads nowhere either.
  if (!transition || !world.get_map_instance(transition->to_floor_id) ||
      !readers::is_finite(transition->to_position)) {
    return RequestResult::refuse("unknown_transition");
  }
  // The link must start on the player's present floor, or knowing an id would be enough to travel
  // from anywhere.
  if (transition->from_floor_id != session.map_id) {
    return RequestResult::refuse("wrong_starting_map");
  }
  PresenceManager::move_player_to_floor(world, connection, transition->to_floor_id,
                                        transition->to_position);
  // The floor's instance was confirmed above, so it can be dereferenced for its scene path.
  return RequestResult::ok(
      {{"map_id", transition->to_floor_id},
       {"scene_path", world.get_map_instance(transition->to_floor_id)->scene_path},
       {"position", transition->to_position}});
}

} // namespace kasdor
