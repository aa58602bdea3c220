/*
 * Derives a character's stats from its vocation's growth row, its level and the bonuses of its
 * equipment. Each stat is overwritten, not added to, so earlier bonuses do not pile up. Current hp
 * and mana come last because their limits are the maxima computed just before.
 */
#include "shared/systems/stat_calculator.hpp"

#include <algorithm>
#include <cmath>

#include "shared/config/capacity_formula.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/equipment_system.hpp"

namespace kasdor {

namespace {

double clamp_into(double value, double max) {
  // A stored NaN would survive std::clamp; it is no amount of hit points or mana.
  if (std::isnan(value))
    return 0.0;
  // std::clamp needs an upper bound no lower than the lower one, so a negative maximum is raised
  // to 0.
  return std::clamp(value, 0.0, std::max(max, 0.0));
}

} // namespace

void StatCalculator::recalculate(PlayerEntity& player) {
  const VocationEntry* row = VocationData::find(player.vocation);
  // A vocation without a row is computed with the knight's growth.
  if (!row)
    row = VocationData::find(VocationData::KNIGHT);
  // Level 1 gets the bare base values; level 5 adds four times each per-level amount.
  const double above_one = static_cast<double>(player.level) - 1.0;
  const EquipmentBonuses bonus = EquipmentSystem::calculate_bonuses(player.equipment);

  player.max_hp = static_cast<double>(VocationData::BASE_HP) +
                  above_one * static_cast<double>(row->hp_per_level);
  player.max_mana = static_cast<double>(VocationData::BASE_MANA) +
                    above_one * static_cast<double>(row->mana_per_level);
  player.cap_total = VocationData::BASE_CAP + above_one * static_cast<double>(row->cap_per_level);
  player.speed = VocationData::BASE_SPEED + above_one * 2.0 + bonus.speed;
  player.defense = whole_numbers::add(VocationData::BASE_DEFENSE, bonus.defense);
  player.armor = bonus.armor;
  player.attack_damage = bonus.attack;
  player.capacity = whole_numbers::add(CapacityFormula::BASE_SLOTS, bonus.capacity);

  player.hp = clamp_into(player.hp, player.max_hp);
  player.mana = clamp_into(player.mana, player.max_mana);
}

} // namespace kasdor
