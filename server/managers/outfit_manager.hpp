#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "set_outfit_request": changes the look that others see of the requesting character.
class OutfitManager {
public:
  // {ok, outfit} or {ok false, reason "invalid_outfit"}; on success the character is saved
  // and "player_outfit_update" goes to its floor.
  static Dictionary handle_set_outfit(World& world, ClientConnection& connection,
                                      const Dictionary& payload);
};

} // namespace kasdor
