#pragma once

#include "platform/variant.hpp"

namespace kasdor {

struct PlayerEntity;

// Restores hit points and mana by the vocation's amounts once per interval.
class RegenSystem {
public:
  // accum is the session's {"hp", "mana"}: seconds gathered toward the next restore.
  // True when hit points or mana rose. The dead regenerate nothing and their time stands still.
  static bool tick(PlayerEntity& player, Dictionary& accum, double delta);
};

} // namespace kasdor
