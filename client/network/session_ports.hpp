#pragma once

#include <string>

#include "engine/visual.hpp"

namespace kasdor {

class NetworkClient;

// What the session needs of the parts that live beside it. The world view, the health monitor
// and the map manager implement these; the session only makes, attaches, clears and frees them.

// The view of the other entities: made hidden as a child of the session for each connection.
class WorldViewPort : public Visual {
public:
  using Visual::Visual;
  // Subscribes to the client's signals; called once, right after the link is up.
  virtual void attach(NetworkClient& client) = 0;
  virtual void clear_all_puppets() = 0;
};

// Watches the link for stalls; one per session.
class HealthMonitorPort : public Node {
public:
  using Node::Node;
  virtual void attach(NetworkClient& client) = 0;
};

// The floor scenes.
class MapManagerPort {
public:
  virtual ~MapManagerPort() = default;
  // Drops the floor scene and the player scene.
  virtual void reset_for_logout() = 0;
};

// Offered by the local player scene: a brief notice on the HUD.
class LevelNotifier {
public:
  virtual ~LevelNotifier() = default;
  virtual void _show_level_notification(const std::string& text) = 0;
};

} // namespace kasdor
