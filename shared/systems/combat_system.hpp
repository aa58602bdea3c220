#pragma once

#include <cstdint>
#include <string_view>

namespace kasdor {

// What the client's spell effects can ask of a scene object they overlap.
class CombatTargetView {
public:
  virtual ~CombatTargetView() = default;
  virtual bool is_in_group(std::string_view group) const = 0;
  virtual bool has_operation(std::string_view name) const = 0;
};

// The hit test and damage rolls of attacks; every roll goes through Rng.
class CombatSystem {
public:
  // Raw damage of a player's attack, 0 for a miss.
  static std::int64_t roll_player_attack(std::int64_t hit_chance, std::int64_t min_damage,
                                         std::int64_t weapon_attack, std::int64_t skill_level,
                                         std::int64_t level);
  // Raw damage of a monster's attack, 0 for a miss.
  static std::int64_t roll_monster_attack(std::int64_t hit_chance, std::int64_t min_damage,
                                          std::int64_t max_damage);
  // An enemy carries the "enemies" tag and can take damage; nullptr is no enemy.
  static bool is_valid_enemy_target(const CombatTargetView* object);
};

} // namespace kasdor
