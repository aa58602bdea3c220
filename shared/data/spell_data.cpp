/*
 * Converts a spell between its dictionary form and SpellData, and rolls its healing and damage.
 * from_dict() starts from a default-constructed spell and overwrites the fields whose keys can be
 * read, and to_dict() writes the same keys back. The rolls draw a base amount from the spell's own
 * limits and leave the scaling by level to the shared formulas. A new field has to be added to
 * both conversions, or it is lost on the way through a dictionary.
 */
#include "shared/data/spell_data.hpp"

#include <algorithm>

#include "platform/readers.hpp"
#include "platform/rng.hpp"
#include "shared/config/damage_formula.hpp"
#include "shared/config/heal_formula.hpp"

namespace kasdor {

// The empty list is tested first because a search in it finds nothing, which would refuse every
// vocation instead of admitting them all.
bool SpellData::can_be_used_by(std::int64_t vocation) const {
  return allowed_vocations.empty() || std::find(allowed_vocations.begin(), allowed_vocations.end(),
                                                vocation) != allowed_vocations.end();
}

std::int64_t SpellData::roll_heal(std::int64_t magic_level, std::int64_t char_level) const {
  // The formula takes the character level before the magic level, the reverse of this method's own
  // parameters. Both are 64-bit integers, so the compiler does not notice a swap.
  return HealFormula::roll(char_level, magic_level, heal_magic_factor_min, heal_magic_factor_max,
                           heal_base_min, heal_base_max);
}

std::int64_t SpellData::roll_damage() const { return Rng::randi_range(min_damage, max_damage); }

std::int64_t SpellData::roll_damage(std::int64_t magic_level, std::int64_t skill_level,
                                    std::int64_t char_level) const {
  // The base is rolled once, before the formula is chosen. SKILL_LEVEL then scales it by skill and
  // character level and ignores magic_level; otherwise magic_level alone scales it.
  const std::int64_t base = roll_damage();
  if (damage_formula == RollFormula::SKILL_LEVEL) {
    return DamageFormula::skill_based_spell_damage(base, skill_level, char_level);
  }
  return DamageFormula::spell_damage(base, magic_level);
}

SpellData SpellData::from_dict(const Dictionary& d) {
  using namespace readers;
  SpellData s;
  s.name = read_string(d, "name", s.name);
  s.mana_cost = read_int(d, "mana_cost", s.mana_cost);
  for (const Variant& v : read_array(d, "allowed_vocations")) {
    // Entries that are not integers are skipped one by one; they do not reject the rest of the
    // list.
    if (v.is_int())
      s.allowed_vocations.push_back(v.as_int());
  }
  s.min_level = read_int(d, "min_level", s.min_level);
  // The fallback is the field's current value, so the default stays written in one place, the
  // struct. A spell without "range_tiles", for example, keeps 5.0.
  s.cooldown = opt_finite_real(d, "cooldown").value_or(s.cooldown);
  s.min_damage = read_int(d, "min_damage", s.min_damage);
  s.max_damage = read_int(d, "max_damage", s.max_damage);
  s.heal_magic_factor_min = opt_finite_real(d, "heal_magic_factor_min").value_or(0.0);
  s.heal_magic_factor_max = opt_finite_real(d, "heal_magic_factor_max").value_or(0.0);
  s.heal_base_min = read_int(d, "heal_base_min", s.heal_base_min);
  s.heal_base_max = read_int(d, "heal_base_max", s.heal_base_max);
  s.effect_scene_path = read_string(d, "effect_scene_path", s.effect_scene_path);
  const std::int64_t placement = read_int(d, "placement", 0);
  // The enum has a fixed 64-bit underlying type, so the cast would accept any number. The range
  // check keeps unknown placements out: 3 becomes ALLY_TARGET, while 4 or -1 leaves SELF. The
  // bound must grow with the enum.
  if (placement >= 0 && placement <= 3)
    s.placement = static_cast<Placement>(placement);
  const std::int64_t formula = read_int(d, "damage_formula", 0);
  if (formula == 0 || formula == 1)
    s.damage_formula = static_cast<RollFormula>(formula);
  s.damage_skill_key = read_string(d, "damage_skill_key", s.damage_skill_key);
  s.melee_aoe_around_caster = read_bool(d, "melee_aoe_around_caster", false);
  s.range_tiles = opt_finite_real(d, "range_tiles").value_or(s.range_tiles);
  s.splash_radius = opt_finite_real(d, "splash_radius").value_or(0.0);
  s.directional_wave = read_bool(d, "directional_wave", false);
  for (const Variant& v : read_array(d, "wave_points")) {
    // A point with a non-finite coordinate is dropped here, and the order of the remaining points
    // is kept.
    if (v.is_vector2() && readers::is_finite(v.as_vector2()))
      s.wave_points.push_back(v.as_vector2());
  }
  for (const Variant& v : read_array(d, "wave_radii")) {
    if (v.is_number())
      s.wave_radii.push_back(v.to_real());
  }
  s.wave_hit_radius = opt_finite_real(d, "wave_hit_radius").value_or(0.0);
  s.wave_duration_sec = opt_finite_real(d, "wave_duration_sec").value_or(0.0);
  s.taunt_duration_sec = opt_finite_real(d, "taunt_duration_sec").value_or(0.0);
  s.pvp_root_duration_sec = opt_finite_real(d, "pvp_root_duration_sec").value_or(0.0);
  return s;
}

Dictionary SpellData::to_dict() const {
  // The three vectors are copied element by element into Arrays, since a dictionary value has to
  // be a Variant.
  Array vocations;
  for (std::int64_t v : allowed_vocations)
    vocations.emplace_back(v);
  Array points;
  for (Vector2 p : wave_points)
    points.emplace_back(p);
  Array radii;
  for (double r : wave_radii)
    radii.emplace_back(r);
  // Enums are stored as their integer values, the form that from_dict() reads and range-checks:
  // TARGET_POSITION goes out as 1 and comes back as TARGET_POSITION.
  return Dictionary{
      {"name", name},
      {"mana_cost", mana_cost},
      {"allowed_vocations", std::move(vocations)},
      {"min_level", min_level},
      {"cooldown", cooldown},
      {"min_damage", min_damage},
      {"max_damage", max_damage},
      {"heal_magic_factor_min", heal_magic_factor_min},
      {"heal_magic_factor_max", heal_magic_factor_max},
      {"heal_base_min", heal_base_min},
      {"heal_base_max", heal_base_max},
      {"effect_scene_path", effect_scene_path},
      {"placement", static_cast<std::int64_t>(placement)},
      {"damage_formula", static_cast<std::int64_t>(damage_formula)},
      {"damage_skill_key", damage_skill_key},
      {"melee_aoe_around_caster", melee_aoe_around_caster},
      {"range_tiles", range_tiles},
      {"splash_radius", splash_radius},
      {"directional_wave", directional_wave},
      {"wave_points", std::move(points)},
      {"wave_radii", std::move(radii)},
      {"wave_hit_radius", wave_hit_radius},
      {"wave_duration_sec", wave_duration_sec},
      {"taunt_duration_sec", taunt_duration_sec},
      {"pvp_root_duration_sec", pvp_root_duration_sec},
  };
}

} // namespace kasdor
