/*
 * Passes a raw roll through DamageFormula and takes the result off the entity's hit points, with
 * armour counting for players only.
 */
#include "shared/systems/damage_system.hpp"

#include "shared/config/damage_formula.hpp"
#include "shared/entities/entity.hpp"

namespace kasdor {

std::int64_t DamageSystem::apply_to_player(Entity& entity, std::int64_t raw_damage) {
  if (raw_damage <= 0)
    return 0;
  const std::int64_t dealt =
      DamageFormula::mitigate_player(raw_damage, entity.defense, entity.armor);
  entity.hp -= static_cast<double>(dealt);
  // This is the full mitigated amount, not the hit points that were left: 8 dealt to an entity
  // with 5 returns 8 and leaves -3.
  return dealt;
}

std::int64_t DamageSystem::apply_to_monster(Entity& entity, std::int64_t raw_damage) {
  // The floor of 1 never turns a miss into a hit.
  if (raw_damage <= 0)
    return 0;
  const std::int64_t dealt = DamageFormula::mitigate_monster(raw_damage, entity.defense);
  entity.hp -= static_cast<double>(dealt);
  return dealt;
}

} // namespace kasdor
