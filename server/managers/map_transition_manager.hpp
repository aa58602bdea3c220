#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "map_transition_request": takes a player through a stairs link to another floor.
class MapTransitionManager {
public:
  // {ok true, map_id, scene_path, position} or {ok false, reason} with "unknown_transition"
  // or "wrong_starting_map"; a refusal changes nothing.
  static Dictionary handle_transition(World& world, ClientConnection& connection,
                                      const Dictionary& payload);
};

} // namespace kasdor
