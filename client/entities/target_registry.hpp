#pragma once

#include <memory>

#include "engine/node.hpp"

namespace kasdor {

// Offered by puppets that show whether they are the local player's target.
class TargetIndicator {
public:
  virtual ~TargetIndicator() = default;
  virtual void mark_target_indicator() = 0;
  virtual void clear_target_indicator() = 0;
};

// The one puppet the local player has targeted, process-wide. Held weakly: a freed puppet is
// no target, and the registry never keeps one alive.
class TargetRegistry {
public:
  static std::weak_ptr<Node> current_target;

  // The live current target, or null.
  static Node* current();
  // Makes `mob` the target; the previous target when it was another puppet that still exists.
  static Node* claim_target(Node& mob);
  // Clears the target only when it is `mob`.
  static void release_target(Node& mob);
  // Releases `mob` when it is the target (false), else claims it (true), moving the indicator.
  static bool toggle_target(Node& mob);
  // A live scene object tagged "enemies" or "pvp_targets".
  static bool is_targetable(const Node* node);
  static void clear() { current_target.reset(); }
};

} // namespace kasdor
