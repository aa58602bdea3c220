#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "set_vocation_request": changes the requesting character's vocation.
class VocationManager {
public:
  // {ok, vocation} or {ok false, reason "invalid_vocation"}; on success the stats are
  // recalculated, the character saved and "stats_update" queued to the requester.
  static Dictionary handle_set_vocation(World& world, ClientConnection& connection,
                                        const Dictionary& payload);
};

} // namespace kasdor
