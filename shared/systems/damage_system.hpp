#pragma once

#include <cstdint>

namespace kasdor {

struct Entity;

// Takes mitigated damage off an entity's hit points, which may fall below 0.
class DamageSystem {
public:
  // Damage dealt after defense and armour; a raw roll of 0 or less deals nothing.
  static std::int64_t apply_to_player(Entity& entity, std::int64_t raw_damage);
  // Damage dealt after defense, at least 1 for a landed roll; 0 or less deals nothing.
  static std::int64_t apply_to_monster(Entity& entity, std::int64_t raw_damage);
};

} // namespace kasdor
