/*
 * Turns training into skill levels and rebuilds stored skill sets; the skills themselves live as
 * dictionaries inside the entity. The weapon lookup yields a skill name, the vocation lookup a
 * factor for it, and add_skill_exp accepts both and edits the entity's entry in place. No state is
 * kept between calls. Stored sets go through the renaming helper first, so the rest of the code
 * deals with current names.
 */
#include "shared/systems/skill_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/readers.hpp"
#include "shared/config/skill_formula.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/data/skill_data.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/entities/entity.hpp"

namespace kasdor {

namespace {

// The result views either a literal or the argument itself, so it must not outlive the string
// passed in.
std::string_view current_name(std::string_view stored) {
  if (stored == "melee")
    return "sword";
  if (stored == "punch")
    return "fist";
  if (stored == "defense")
    return "shielding";
  return stored;
}

} // namespace

Dictionary SkillGain::to_dict() const {
  return {{"leveled_up", leveled_up}, {"new_level", new_level}, {"levels_gained", levels_gained}};
}

bool SkillSystem::is_skill(std::string_view name) {
  return std::find(SkillData::SKILLS.begin(), SkillData::SKILLS.end(), name) !=
         SkillData::SKILLS.end();
}

std::string_view SkillSystem::weapon_skill_for_attack(const Dictionary& equipment) {
  switch (WeaponData::get_weapon_type(equipment.get("weapon"))) {
  case WeaponData::WeaponType::SWORD:
    return "sword";
  case WeaponData::WeaponType::AXE:
    return "axe";
  case WeaponData::WeaponType::CLUB:
    return "club";
  case WeaponData::WeaponType::DISTANCE:
    return "distance";
  case WeaponData::WeaponType::WAND:
    return "magic";
  case WeaponData::WeaponType::NONE:
    break;
  }
  return "fist";
}

bool SkillSystem::has_shield_equipped(const Dictionary& equipment) {
  return !equipment.get("shield").is_nil();
}

double SkillSystem::vocation_multiplier(std::int64_t vocation, std::string_view skill_name) {
  const VocationEntry* row = VocationData::find(vocation);
  return row ? row->skill_multiplier(skill_name) : 1.0;
}

// A missing or malformed entry returns the default result, whose new_level is 0, not the entity's
// level.
SkillGain SkillSystem::add_skill_exp(Entity& entity, std::string_view skill_name, double amount,
                                     double multiplier) {
  Variant* slot = entity.skills.find(skill_name);
  if (!slot || !slot->is_dictionary())
    return {};
  // A reference into the entity, so the set calls below change its own skill set.
  Dictionary& skill = slot->as_dictionary();
  std::int64_t level = readers::read_int(skill, "level");
  double exp = readers::read_real(skill, "exp") + amount * multiplier;
  const std::int64_t start = level;
  // The requirement is at least 19 for any real level; a damaged negative level could give
  // 0, which would never stop the loop.
  for (double need = SkillFormula::exp_required(level); need > 0.0 && exp >= need;
       need = SkillFormula::exp_required(level)) {
    // What exceeds the requirement carries over to the next level. If two levels needed 20 and 22,
    // 45 experience would raise both and leave 3.
    exp -= need;
    ++level;
  }
  skill.set("level", level);
  skill.set("exp", exp);
  // Computed from the level after the loop; the old value would be out of date once a level was
  // gained.
  skill.set("exp_to_next", SkillFormula::exp_required(level));
  const std::int64_t gained = level - start;
  return {gained > 0, level, gained};
}

std::int64_t SkillSystem::skill_level(const Entity& entity, std::string_view skill_name) {
  const Variant& skill = entity.skills.get(skill_name);
  return skill.is_dictionary() ? readers::read_int(skill.as_dictionary(), "level") : 0;
}

// Starting from the defaults keeps skills present that the stored set lacks.
Dictionary SkillSystem::normalize_stored_skills(const Variant& stored) {
  Dictionary skills = SkillData::default_skills();
  if (!stored.is_dictionary())
    return skills;
  const Dictionary& in = stored.as_dictionary();
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string& key = in.key_at(i);
    const std::string_view name = current_name(key);
    if (!is_skill(name))
      continue;
    const Variant& value = in.value_at(i);
    const Dictionary empty;
    const Dictionary& old = value.is_dictionary() ? value.as_dictionary() : empty;
    // The default level stands when the stored one is absent, not a number or not finite.
    std::int64_t level = readers::read_int(SkillData::default_skill(name), "level");
    if (const Variant* v = old.find("level")) {
      if (v->is_int()) {
        level = v->as_int();
      } else if (v->is_real() && std::isfinite(v->as_real())) {
        level = whole_numbers::truncate(v->as_real());
      }
    }
    double exp = 0.0;
    // Only a key that already had its current name keeps experience. If "sword" at level 30 is
    // followed by "melee" at level 12, the result is "sword" at level 12 with 0 experience.
    if (name == key) {
      // Experience that is not a finite number is no experience.
      exp = readers::opt_finite_real(old, "exp").value_or(0.0);
    }
    skills.set(name, SkillData::entry(level, exp));
  }
  return skills;
}

} // namespace kasdor
