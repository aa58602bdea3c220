/*
 * Keeps the spell table and decides whether a caster may cast. Registration builds the default
 * spells, attaches hit circles to the wave spells and stores them behind shared pointers, with a
 * name index into the ordered list. Casting is split into separate steps: validate_cast only
 * reads, try_consume_mana takes the price and record_cast starts the cooldown. Cooldowns are
 * stored per owner as the time the spell is ready again, so nothing has to count them down.
 */
#include "shared/systems/spell_system.hpp"

#include <string>

#include "platform/log.hpp"
#include "shared/config/whole_numbers.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/entities/player_entity.hpp"
#include "shared/systems/spell_wave_geometry.hpp"

namespace kasdor {

namespace {

using P = SpellData::Placement;
constexpr std::int64_t KNIGHT = VocationData::KNIGHT;
constexpr std::int64_t PALADIN = VocationData::PALADIN;
constexpr std::int64_t DRUID = VocationData::DRUID;
constexpr std::int64_t SORCERER = VocationData::SORCERER;

// The spells whose hit shape is the circle set of their effect.
constexpr std::string_view WAVE_SPELLS[] = {
    "Fire Blast",
    "Ultimate Fire Explosion",
    "Energy Beam",
    "Energy Blast",
    "Ultimate Energy Explosion",
    "Ice Blast",
    "Earth Blast",
    "Ultimate Earth Explosion",
    "Ultimate Ice Explosion",
    "Divine Blast",
    "War Scream",
};

// Fills the fields that the whole table shares; the rest keep the defaults of SpellData. The
// helpers below take a spell by value and return it, so calls can be nested around this one.
SpellData make(std::string name, std::vector<std::int64_t> vocations, std::int64_t level,
               std::int64_t mana, double cooldown, std::int64_t min_damage, std::int64_t max_damage,
               P placement, std::string effect) {
  SpellData s;
  s.name = std::move(name);
  s.allowed_vocations = std::move(vocations);
  s.min_level = level;
  s.mana_cost = mana;
  s.cooldown = cooldown;
  s.min_damage = min_damage;
  s.max_damage = max_damage;
  s.placement = placement;
  s.effect_scene_path = std::move(effect);
  return s;
}

SpellData ring(SpellData s) {
  s.melee_aoe_around_caster = true;
  return s;
}

SpellData splash(SpellData s, double radius) {
  s.splash_radius = radius;
  return s;
}

// Marks the wave as directional, but does not give it circles; those depend on the name list above
// and are loaded at registration.
SpellData directional(SpellData s, double duration) {
  s.directional_wave = true;
  s.wave_duration_sec = duration;
  return s;
}

SpellData heal(SpellData s, double factor_min, double factor_max, std::int64_t base_min,
               std::int64_t base_max) {
  s.heal_magic_factor_min = factor_min;
  s.heal_magic_factor_max = factor_max;
  s.heal_base_min = base_min;
  s.heal_base_max = base_max;
  return s;
}

// The order here becomes the order of get_all_spell_names. Renaming a wave spell also means
// changing WAVE_SPELLS, or it is registered without circles.
std::vector<SpellData> default_table() {
  const std::string fx = "client/animations/";
  std::vector<SpellData> t;
  t.push_back(ring(make("Blade Storm", {KNIGHT}, 1, 15, 2.0, 20, 35, P::SELF, fx + "exori_spell")));
  t.push_back(ring(make("Strong Blade Storm", {KNIGHT}, 20, 40, 4.0, 45, 70, P::SELF,
                        fx + "strong_exori_spell")));
  t.push_back(splash(
      make("Fire Storm", {SORCERER}, 1, 20, 2.0, 40, 60, P::TARGET_POSITION, fx + "gfb"), 48.0));
  t.push_back(splash(
      make("Ice Storm", {DRUID}, 1, 20, 2.0, 40, 60, P::TARGET_POSITION, fx + "ice_storm"), 48.0));
  t.push_back(directional(
      make("Fire Blast", {SORCERER}, 25, 20, 4.0, 40, 60, P::SELF, fx + "fire_blast_spell"), 1.0));
  // Not directional, yet still a wave spell: its name is in WAVE_SPELLS, so it gets circles all
  // the same.
  t.push_back(make("Ultimate Fire Explosion", {SORCERER}, 100, 200, 60.0, 200, 320, P::SELF,
                   fx + "ultimate_fire_explosion"));
  t.push_back(directional(
      make("Energy Beam", {SORCERER}, 50, 110, 6.0, 130, 190, P::SELF, fx + "energy_beam"), 0.0));
  t.push_back(directional(
      make("Energy Blast", {SORCERER}, 90, 170, 8.0, 190, 280, P::SELF, fx + "energy_blast"), 1.0));
  t.push_back(make("Ultimate Energy Explosion", {SORCERER}, 100, 200, 60.0, 200, 320, P::SELF,
                   fx + "ultimate_energy_explosion"));
  t.push_back(directional(
      make("Ice Blast", {DRUID}, 25, 20, 4.0, 40, 60, P::SELF, fx + "ice_blast_spell"), 1.0));
  t.push_back(directional(
      make("Earth Blast", {DRUID}, 90, 170, 8.0, 190, 280, P::SELF, fx + "earth_blast"), 1.0));
  t.push_back(make("Ultimate Earth Explosion", {DRUID}, 100, 200, 60.0, 200, 320, P::SELF,
                   fx + "ultimate_earth_explosion"));
  t.push_back(make("Ultimate Ice Explosion", {DRUID}, 100, 200, 60.0, 200, 320, P::SELF,
                   fx + "ultimate_ice_explosion"));
  t.push_back(
      make("Divine Blast", {PALADIN}, 50, 160, 4.0, 150, 220, P::SELF, fx + "divine_blast"));
  // Built as a variable because the range has no helper of its own.
  SpellData throwing = make("Throwing Weapon", {KNIGHT}, 1, 0, 4.0, 30, 50, P::SINGLE_TARGET,
                            fx + "throwing_weapon");
  throwing.range_tiles = 6.0;
  t.push_back(throwing);
  // Deals no damage; its effect lies in the two durations set below, and its circles come through
  // the name list.
  SpellData scream = make("War Scream", {KNIGHT}, 20, 40, 2.0, 0, 0, P::SELF, fx + "war_scream");
  scream.taunt_duration_sec = 6.0;
  scream.pvp_root_duration_sec = 3.0;
  t.push_back(scream);
  SpellData arrow = make("Piercing Arrow", {PALADIN}, 1, 20, 2.0, 30, 50, P::SINGLE_TARGET,
                         fx + "attack_projectile");
  // The roll is tied to the "distance" skill, with 30 and 50 as the spell's damage bounds.
  arrow.damage_formula = SpellData::RollFormula::SKILL_LEVEL;
  arrow.damage_skill_key = "distance";
  t.push_back(arrow);
  t.push_back(heal(make("Heal", {}, 1, 25, 1.0, 0, 0, P::SELF, ""), 1.5, 3.0, 0, 0));
  t.push_back(
      heal(make("Heal Friend", {DRUID}, 1, 30, 1.0, 0, 0, P::ALLY_TARGET, ""), 6.3, 14.4, 45, 90));
  t.push_back(heal(make("Strong Heal", {SORCERER, DRUID, PALADIN}, 20, 65, 1.0, 0, 0, P::SELF, ""),
                   3.5, 6.5, 20, 35));
  return t;
}

} // namespace

SpellSystem& SpellSystem::instance() {
  // The language runs this initialiser once, even when first calls coincide. It reads the effect
  // files, so the first call is the slow one.
  static SpellSystem system = [] {
    SpellSystem s;
    s.register_default_spells();
    return s;
  }();
  return system;
}

bool SpellSystem::is_wave_spell_name(std::string_view spell_name) {
  for (std::string_view name : WAVE_SPELLS) {
    if (name == spell_name)
      return true;
  }
  return false;
}

void SpellSystem::register_default_spells() {
  // A mutable reference, because each spell is filled in and then moved out of the temporary
  // table.
  for (SpellData& spell : default_table()) {
    if (is_wave_spell_name(spell.name)) {
      WaveGeometry geometry = SpellWaveGeometry::load_wave_geometry(spell.effect_scene_path);
      // Only logged: the spell is registered anyway, so it can still be found by name.
      if (geometry.points.empty()) {
        Log::error("SpellSystem: wave geometry of '" + spell.name + "' not loaded (" +
                   spell.effect_scene_path + "); the spell hits no one");
      }
      spell.wave_points = std::move(geometry.points);
      spell.wave_radii = std::move(geometry.radii);
    }
    register_spell(std::move(spell));
  }
}

void SpellSystem::register_spell(SpellData spell) {
  // Const and shared: a holder of an earlier pointer keeps its unchanged spell even after a
  // replacement.
  auto shared = std::make_shared<const SpellData>(std::move(spell));
  // The name is read from the shared copy, since the parameter has been moved from.
  const auto it = _index.find(shared->name);
  if (it != _index.end()) {
    // The index entry stays valid because the position does not change.
    _spells[it->second] = std::move(shared);
    return;
  }
  // Must come before the push: the size is then exactly the position the new spell will get.
  _index.emplace(shared->name, _spells.size());
  _spells.push_back(std::move(shared));
}

std::shared_ptr<const SpellData> SpellSystem::get_spell(std::string_view spell_name) const {
  const auto it = _index.find(std::string(spell_name));
  return it == _index.end() ? nullptr : _spells[it->second];
}

std::vector<std::string> SpellSystem::get_all_spell_names() const {
  std::vector<std::string> names;
  names.reserve(_spells.size());
  for (const auto& spell : _spells)
    names.push_back(spell->name);
  return names;
}

CastCheck SpellSystem::validate_cast(const SpellData* spell, const PlayerEntity& entity,
                                     std::int64_t now_ms, std::int64_t owner_id) const {
  // Must stay first, as the later checks dereference the spell. Mana is not among the checks, so a
  // successful result does not mean the caster can pay.
  if (spell == nullptr)
    return {false, "unknown_spell"};
  if (!spell->can_be_used_by(entity.vocation))
    return {false, "wrong_vocation"};
  if (entity.level < spell->min_level)
    return {false, "level_too_low"};
  // The ready time itself is allowed: ready at 12000, a cast at 11999 fails and one at 12000
  // passes.
  if (now_ms < cooldown_ready_ms(owner_id, spell->name))
    return {false, "on_cooldown"};
  return {true, ""};
}

bool SpellSystem::try_consume_mana(Entity& entity, std::int64_t cost) {
  const double price = static_cast<double>(cost);
  // A NaN mana is never enough.
  if (!(entity.mana >= price))
    return false;
  // A cost of 0, as for Throwing Weapon, succeeds even with 0 mana and takes nothing.
  entity.mana -= price;
  return true;
}

void SpellSystem::record_cast(const SpellData& spell, std::int64_t now_ms, std::int64_t owner_id) {
  // Seconds to milliseconds: a cooldown of 2.0 recorded at 10000 gives a ready time of 12000.
  const std::int64_t length = whole_numbers::truncate(spell.cooldown * 1000.0);
  _cooldowns[owner_id][spell.name] = whole_numbers::add(now_ms, length);
}

std::int64_t SpellSystem::cooldown_ready_ms(std::int64_t owner_id,
                                            std::string_view spell_name) const {
  // Looked up with find, not operator[], so asking never adds an owner and cooldown_owner_count
  // counts only owners with a recorded cast.
  const auto owner = _cooldowns.find(owner_id);
  if (owner == _cooldowns.end())
    return 0;
  const auto it = owner->second.find(std::string(spell_name));
  return it == owner->second.end() ? 0 : it->second;
}

// Erasing an owner without cooldowns does nothing.
void SpellSystem::clear_cooldowns(std::int64_t owner_id) { _cooldowns.erase(owner_id); }

} // namespace kasdor
