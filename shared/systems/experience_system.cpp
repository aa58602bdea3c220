/*
 * Moves an entity's level, xp and max_xp along the curve from ExperienceFormula. Here xp is the
 * progress inside the current level, not a lifetime total, so every level step has to adjust xp
 * and max_xp together. grant_xp runs gain_xp and then brings a player's derived stats up to date,
 * while gain_xp and lose_xp repeat the single-level steps until xp fits the level again.
 */
#include "shared/systems/experience_system.hpp"

#include <algorithm>
#include <cmath>

#include "shared/config/experience_formula.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/entities/entity.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

Dictionary XpLossResult::to_dict() const {
  return {{"xp_lost", xp_lost},
          {"de_leveled", de_leveled},
          {"old_level", old_level},
          {"new_level", new_level}};
}

Dictionary XpGrantResult::to_dict() const {
  Dictionary d;
  write_to(d);
  return d;
}

void XpGrantResult::write_to(Dictionary& out) const {
  out.set("xp_gained", xp_gained);
  out.set("new_xp", new_xp);
  out.set("new_max_xp", new_max_xp);
  out.set("new_level", new_level);
  out.set("leveled_up", leveled_up);
}

XpGrantResult ExperienceSystem::grant_xp(PlayerEntity& player, std::int64_t amount) {
  const std::int64_t granted = std::max<std::int64_t>(amount, 0);
  // Nothing granted is no call: gain_xp of 0 would still repair a damaged max_xp into levels.
  const std::int64_t levels = granted > 0 ? gain_xp(player, granted) : 0;
  if (levels > 0) {
    // The stats come first, because the refill below copies the new level's max_hp and max_mana.
    StatCalculator::recalculate(player);
    if (!player.is_dead()) {
      player.hp = player.max_hp;
      player.mana = player.max_mana;
    }
  }
  return XpGrantResult{granted, player.xp, player.max_xp, player.level, levels > 0};
}

std::int64_t ExperienceSystem::gain_xp(Entity& entity, std::int64_t amount) {
  entity.xp += static_cast<double>(amount);
  std::int64_t gained = 0;
  // An infinite stored value would never run out of levels to take.
  while (std::isfinite(entity.xp) && entity.xp >= entity.max_xp) {
    // With xp 250, max_xp 100 and a next level of 200, one step leaves 150 of 200 and the loop
    // ends.
    apply_level_up(entity);
    ++gained;
  }
  return gained;
}

XpLossResult ExperienceSystem::lose_xp(Entity& entity, std::int64_t amount) {
  XpLossResult result;
  result.xp_lost = amount;
  result.old_level = entity.level;
  entity.xp -= static_cast<double>(amount);
  while (entity.xp < 0.0 && entity.level > 1) {
    apply_level_down(entity);
    result.de_leveled = true;
  }
  // A debt still open at level 1 is dropped.
  if (entity.xp < 0.0)
    entity.xp = 0.0;
  result.new_level = entity.level;
  return result;
}

void ExperienceSystem::apply_level_up(Entity& entity) {
  // The old max_xp has to be taken off before the new level's value replaces it.
  entity.xp -= entity.max_xp;
  entity.level += 1;
  entity.max_xp = static_cast<double>(ExperienceFormula::max_xp_for_level(entity.level));
}

void ExperienceSystem::apply_level_down(Entity& entity) {
  entity.level -= 1;
  entity.max_xp = static_cast<double>(ExperienceFormula::max_xp_for_level(entity.level));
  // The debt is paid from the lower level's full bar: -30 with a max_xp of 100 becomes 70.
  entity.xp += entity.max_xp;
}

std::int64_t ExperienceSystem::death_loss(const Entity& entity) {
  return whole_numbers::truncate(entity.max_xp * DEATH_XP_LOSS_PERCENT);
}

} // namespace kasdor
