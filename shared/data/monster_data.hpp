#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// One monster species: its combat numbers, loot, the distances and times of its decision
// rules, and its special attacks. Distances in world units, times in seconds, speeds in units
// per second, chances in percent.
struct MonsterData {
  // Only SPELL changes behaviour (attacks from anywhere in range, always with the fire storm
  // effect); every other pattern acts as MELEE.
  enum class AttackPattern : std::int64_t { MELEE, DISTANCE, SPELL, SUMMON, HEAL, SELF_BUFF };

  struct DropChance {
    std::string item_name;
    double chance_percent = 0.0; // 0..100, each entry rolled by itself
    bool operator==(const DropChance&) const = default;
  };

  std::string species;
  std::int64_t max_hp = 30;
  std::int64_t defense = 0;
  std::int64_t hit_chance = 65;
  std::int64_t min_damage = 0;
  std::int64_t max_damage = 12;
  std::int64_t xp_reward = 40;
  std::int64_t min_gold = 5;
  std::int64_t max_gold = 15;
  std::vector<DropChance> drop_table;
  double sight_range = 150.0;
  double chase_range = 150.0;
  double attack_range = 48.0;
  double attack_interval_sec = 2.0;
  double walk_interval_min_sec = 2.0;
  double walk_interval_max_sec = 5.0;
  double idle_wait_min_sec = 1.0;
  double idle_wait_max_sec = 4.0;
  double home_radius = 160.0;
  double leash_multiplier = 2.0;
  double target_switch_cooldown_sec = 2.0;
  double speed = 20.0;
  double flee_hp_percent = 0.0; // fraction of max hp, 0..1; 0 never flees
  std::int64_t target_weight_nearest = 100;
  std::int64_t target_weight_health = 0;
  std::int64_t target_weight_damage = 0;
  std::int64_t change_target_chance_percent = 100;
  double respawn_delay_sec = -1.0; // 0 or less: the default delay
  AttackPattern attack_pattern = AttackPattern::MELEE;
  bool can_walk = true;
  bool can_target_players = true;
  bool can_retarget = true;
  bool can_flee = true;
  bool can_heal = false;
  double heal_chance_percent = 0.0;
  std::int64_t heal_amount = 0;
  bool can_cast_ultimate = false;
  double ultimate_chance_percent = 0.0;
  double gfb_chance_percent = 0.0; // chance of the fire storm effect with a normal attack
  bool is_training_dummy = false;
  // Carried with the record; no behaviour reads them.
  bool can_push = false;
  bool can_push_items = false;
  bool can_open_doors = false;
  bool can_target_summons = false;
  bool can_call_for_help = false;
  bool can_summon = false;

  static std::string_view pattern_name(AttackPattern pattern);
  static std::optional<AttackPattern> pattern_from_name(std::string_view name);

  // Keys are the field names ("drop_table": item name -> chance; "attack_pattern": its index
  // or name). A missing or wrongly typed key keeps the default.
  static MonsterData from_dict(const Dictionary& d);
  Dictionary to_dict() const;
};

} // namespace kasdor
