#pragma once

namespace kasdor {

class InputMap;

// The game's own actions on their default keys: walking, the spell and potion keys, the status
// screen, chase mode and logout. The engine binds only the usual interface actions.
class GameKeys {
public:
  // Gives each of the game's actions exactly its default keys, so a second call changes nothing.
  static void bind(InputMap& map);
};

} // namespace kasdor
