/*
 * Rolls attacks in two steps, a percentage test and then a damage roll, and tells which scene
 * objects count as enemies. The results are raw damage, before any defense is applied.
 */
#include "shared/systems/combat_system.hpp"

#include "platform/rng.hpp"
#include "shared/config/damage_formula.hpp"

namespace kasdor {

namespace {
// A chance of 0 or less never hits, and 100 or more always does.
bool hits(std::int64_t hit_chance) { return Rng::randi_range(1, 100) <= hit_chance; }
} // namespace

std::int64_t CombatSystem::roll_player_attack(std::int64_t hit_chance, std::int64_t min_damage,
                                              std::int64_t weapon_attack, std::int64_t skill_level,
                                              std::int64_t level) {
  // A miss returns before the damage roll, so it takes no second draw from Rng.
  if (!hits(hit_chance))
    return 0;
  return Rng::randi_range(min_damage,
                          DamageFormula::player_max_hit(weapon_attack, skill_level, level));
}

std::int64_t CombatSystem::roll_monster_attack(std::int64_t hit_chance, std::int64_t min_damage,
                                               std::int64_t max_damage) {
  if (!hits(hit_chance))
    return 0;
  return Rng::randi_range(min_damage, max_damage);
}

bool CombatSystem::is_valid_enemy_target(const CombatTargetView* object) {
  return object && object->is_in_group("enemies") && object->has_operation("take_damage");
}

} // namespace kasdor
