#pragma once

#include <memory>

namespace kasdor {

struct PlayerSession;

// One signed-in client: the transport's peer id and the character's session.
struct ClientConnection {
  int peer_id = 0;
  std::shared_ptr<PlayerSession> session;
};

} // namespace kasdor
