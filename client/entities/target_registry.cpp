/*
 * Keeps one weak reference to the targeted node and hands it from puppet to puppet. Reads go
 * through current(), so a freed node counts as no target, and toggle_target() changes the claim
 * and the indicators together.
 */
#include "client/entities/target_registry.hpp"

namespace kasdor {

std::weak_ptr<Node> TargetRegistry::current_target;

namespace {

Node* live(const std::weak_ptr<Node>& w) {
  std::shared_ptr<Node> n = w.lock();
  // A node can be marked freed while something still holds it, so lock() alone does not settle it.
  return n && !n->is_freed() ? n.get() : nullptr;
}

} // namespace

Node* TargetRegistry::current() { return live(current_target); }

Node* TargetRegistry::claim_target(Node& mob) {
  Node* previous = current();
  current_target = mob.weak_from_this();
  return previous != &mob ? previous : nullptr;
}

void TargetRegistry::release_target(Node& mob) {
  if (current() == &mob)
    current_target.reset();
}

bool TargetRegistry::toggle_target(Node& mob) {
  if (current() == &mob) {
    release_target(mob);
    if (auto* indicator = dynamic_cast<TargetIndicator*>(&mob))
      indicator->clear_target_indicator();
    return false;
  }
  Node* previous = claim_target(mob);
  // With no previous target the cast of null gives null, and nothing is cleared.
  if (auto* indicator = dynamic_cast<TargetIndicator*>(previous))
    indicator->clear_target_indicator();
  if (auto* indicator = dynamic_cast<TargetIndicator*>(&mob))
    indicator->mark_target_indicator();
  return true;
}

bool TargetRegistry::is_targetable(const Node* node) {
  return node != nullptr && !node->is_freed() &&
         (node->is_in_group("enemies") || node->is_in_group("pvp_targets"));
}

} // namespace kasdor
