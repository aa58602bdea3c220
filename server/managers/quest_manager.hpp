#pragma once

#include "platform/variant.hpp"

namespace kasdor {

class World;
struct ClientConnection;

// "quest_action_request": list, accept, status and collect_reward; "quest_action_result".
class QuestManager {
public:
  static Dictionary handle_action(World& world, ClientConnection& connection,
                                  const Dictionary& payload);
};

} // namespace kasdor
