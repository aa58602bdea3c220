#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/variant.hpp"

namespace kasdor {

// One spell of the spell table.
struct SpellData {
  enum class Placement : std::int64_t {
    SELF = 0,            // at the caster
    TARGET_POSITION = 1, // a clicked point
    SINGLE_TARGET = 2,   // one entity by id
    ALLY_TARGET = 3,     // a player named in the request
  };
  enum class RollFormula : std::int64_t { MAGIC_LEVEL = 0, SKILL_LEVEL = 1 };

  std::string name;
  std::int64_t mana_cost = 0;
  std::vector<std::int64_t> allowed_vocations; // empty: every vocation
  std::int64_t min_level = 1;
  double cooldown = 0.0; // seconds
  std::int64_t min_damage = 0;
  std::int64_t max_damage = 0;
  double heal_magic_factor_min = 0.0;
  double heal_magic_factor_max = 0.0;
  std::int64_t heal_base_min = 0;
  std::int64_t heal_base_max = 0;
  std::string effect_scene_path;
  Placement placement = Placement::SELF;
  RollFormula damage_formula = RollFormula::MAGIC_LEVEL;
  std::string damage_skill_key;
  bool melee_aoe_around_caster = false;
  double range_tiles = 5.0;
  double splash_radius = 0.0;
  bool directional_wave = false;
  std::vector<Vector2> wave_points; // facing east, units from the caster
  std::vector<double> wave_radii;
  double wave_hit_radius = 0.0;
  double wave_duration_sec = 0.0;
  double taunt_duration_sec = 0.0;
  double pvp_root_duration_sec = 0.0;

  bool is_offensive() const { return max_damage > 0 || taunt_duration_sec > 0.0; }
  bool is_healing() const { return heal_magic_factor_max > 0.0; }
  bool is_wave() const { return !wave_points.empty(); }
  bool can_be_used_by(std::int64_t vocation) const;

  std::int64_t roll_heal(std::int64_t magic_level, std::int64_t char_level) const;
  // The plain base roll from min_damage to max_damage.
  std::int64_t roll_damage() const;
  // The base roll scaled by the spell's formula.
  std::int64_t roll_damage(std::int64_t magic_level, std::int64_t skill_level,
                           std::int64_t char_level) const;

  // One key per field; a missing or wrongly typed key keeps the default.
  static SpellData from_dict(const Dictionary& d);
  Dictionary to_dict() const;
};

} // namespace kasdor
