#pragma once

#include <cstdint>

#include "platform/variant.hpp"

namespace kasdor {

struct Entity;
struct PlayerEntity;

struct XpLossResult {
  std::int64_t xp_lost = 0; // the amount asked for, even where less could be taken
  bool de_leveled = false;
  std::int64_t old_level = 1;
  std::int64_t new_level = 1;
  bool operator==(const XpLossResult&) const = default;
  // {xp_lost, de_leveled, old_level, new_level}, as replies carry it.
  Dictionary to_dict() const;
};

// What one grant of experience did to a character; kill replies carry the five keys.
struct XpGrantResult {
  std::int64_t xp_gained = 0;
  double new_xp = 0.0;
  double new_max_xp = 0.0;
  std::int64_t new_level = 0;
  bool leveled_up = false;

  Dictionary to_dict() const;
  // The five keys, added to `out` in this order.
  void write_to(Dictionary& out) const;
};

// Levels along the experience curve. Only grant_xp recalculates derived stats; after the other
// steps the callers do.
class ExperienceSystem {
public:
  static constexpr double DEATH_XP_LOSS_PERCENT = 0.1;

  // Experience a character earns (a kill, a share of one, a quest reward): a level gained
  // recalculates the stats and refills hp and mana, but never brings the dead back. A negative
  // amount grants nothing.
  static XpGrantResult grant_xp(PlayerEntity& player, std::int64_t amount);
  // Levels gained; the overflow carries into the next level.
  static std::int64_t gain_xp(Entity& entity, std::int64_t amount);
  // Level 1 is the floor and experience never ends below 0.
  static XpLossResult lose_xp(Entity& entity, std::int64_t amount);
  static void apply_level_up(Entity& entity);
  static void apply_level_down(Entity& entity);
  // The loss at a respawn: a tenth of the current level's max_xp, truncated.
  static std::int64_t death_loss(const Entity& entity);
};

} // namespace kasdor
