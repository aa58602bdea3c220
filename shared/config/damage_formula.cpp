/*
 * Computes the highest melee hit, the damage left after defence and armour, and spell damage
 * scaled by magic level or by skill and character level. Scaling is done in double and turned back
 * into whole numbers at the end, upwards for melee and by dropping the fraction for spells.
 */
#include "shared/config/damage_formula.hpp"

#include <algorithm>

#include "shared/config/whole_numbers.hpp"

namespace kasdor {

namespace {
double real(std::int64_t v) { return static_cast<double>(v); }
} // namespace

std::int64_t DamageFormula::player_max_hit(std::int64_t weapon_attack, std::int64_t skill_level,
                                           std::int64_t level) {
  const std::int64_t attack = weapon_attack > 0 ? weapon_attack : BASE_ATTACK_UNARMED;
  // Left to right as written: the rounding of the last bit decides some results
  // (attack 20, skill 30, level 20 gives 56).
  const double value =
      MELEE_SKILL_FACTOR * real(attack) * real(skill_level) + real(level) * LEVEL_FACTOR;
  // Unarmed with skill 10 at level 1: 5.95 + 0.2 = 6.15, which becomes 7.
  return whole_numbers::ceiling(value);
}

std::int64_t DamageFormula::mitigate_monster(std::int64_t raw_damage, std::int64_t defense) {
  return std::max<std::int64_t>(whole_numbers::subtract(raw_damage, defense), 1);
}

std::int64_t DamageFormula::mitigate_player(std::int64_t raw_damage, std::int64_t defense,
                                            std::int64_t armor) {
  // Defence and armour add up: 30 raw against 12 and 10 leaves 8.
  return std::max<std::int64_t>(
      whole_numbers::subtract(whole_numbers::subtract(raw_damage, defense), armor), 0);
}

std::int64_t DamageFormula::spell_damage(std::int64_t base_roll, std::int64_t magic_level) {
  // A roll of 40 at magic level 10 gives 40 * 1.5 = 60.
  return whole_numbers::truncate(real(base_roll) *
                                 (1.0 + SPELL_MAGIC_LEVEL_FACTOR * real(magic_level)));
}

std::int64_t DamageFormula::skill_based_spell_damage(std::int64_t base_roll,
                                                     std::int64_t skill_level,
                                                     std::int64_t char_level) {
  // The character level is added after the scaling, so skill does not multiply it: 40 at skill 10
  // and level 21 is 60 + 4.2, giving 64.
  return whole_numbers::truncate(real(base_roll) *
                                     (1.0 + SPELL_SKILL_LEVEL_FACTOR * real(skill_level)) +
                                 real(char_level) * SPELL_CHAR_LEVEL_FACTOR);
}

} // namespace kasdor
