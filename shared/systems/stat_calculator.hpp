#pragma once

namespace kasdor {

struct PlayerEntity;

// The stats that follow from vocation, level and equipment.
class StatCalculator {
public:
  // Sets max_hp, max_mana, cap_total, speed, defense, armor, attack_damage and capacity, then
  // clamps hp and mana into their new ranges without refilling them.
  static void recalculate(PlayerEntity& player);
};

} // namespace kasdor
