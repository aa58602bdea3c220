#pragma once

#include <cstdint>

namespace kasdor {

// The pure damage formulas shared by client and server.
class DamageFormula {
public:
  static constexpr double MELEE_SKILL_FACTOR = 0.085;
  static constexpr double LEVEL_FACTOR = 0.2;
  static constexpr double SPELL_MAGIC_LEVEL_FACTOR = 0.05;
  static constexpr double SPELL_SKILL_LEVEL_FACTOR = 0.05;
  static constexpr double SPELL_CHAR_LEVEL_FACTOR = 0.2;
  // Stands in for the weapon's attack of a player who fights without one.
  static constexpr std::int64_t BASE_ATTACK_UNARMED = 7;

  // Highest damage a player's attack can roll; an attack of 0 or less fights unarmed.
  static std::int64_t player_max_hit(std::int64_t weapon_attack, std::int64_t skill_level,
                                     std::int64_t level);
  // Never below 1: a landed hit on a monster always hurts.
  static std::int64_t mitigate_monster(std::int64_t raw_damage, std::int64_t defense);
  // Never below 0: armour may absorb a hit completely.
  static std::int64_t mitigate_player(std::int64_t raw_damage, std::int64_t defense,
                                      std::int64_t armor);
  static std::int64_t spell_damage(std::int64_t base_roll, std::int64_t magic_level);
  static std::int64_t skill_based_spell_damage(std::int64_t base_roll, std::int64_t skill_level,
                                               std::int64_t char_level);
};

} // namespace kasdor
