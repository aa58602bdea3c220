/*
 * Converts a monster record to and from a Dictionary, and attack patterns to and from their names.
 * One shared field list drives both directions: a reading visitor fills a default-built record,
 * and a writing visitor stores the same fields under the same keys. The drop table and the attack
 * pattern are handled outside that list, since one is a nested map and the other an enum that is
 * accepted in two forms.
 */
#include "shared/data/monster_data.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "platform/readers.hpp"

namespace kasdor {

namespace {

// Rows stand in enumerator order, and the array's size is the upper bound for integer patterns in
// from_dict. A new enumerator without a row here would have its index refused there and its name
// given as "MELEE".
constexpr std::array<std::pair<MonsterData::AttackPattern, std::string_view>, 6> PATTERNS = {{
    {MonsterData::AttackPattern::MELEE, "MELEE"},
    {MonsterData::AttackPattern::DISTANCE, "DISTANCE"},
    {MonsterData::AttackPattern::SPELL, "SPELL"},
    {MonsterData::AttackPattern::SUMMON, "SUMMON"},
    {MonsterData::AttackPattern::HEAL, "HEAL"},
    {MonsterData::AttackPattern::SELF_BUFF, "SELF_BUFF"},
}};

// Each entry names one field, so reading and writing stay in step.
template <typename Fn> void for_each_field(MonsterData& m, Fn&& fn) {
  fn("species", m.species);
  fn("max_hp", m.max_hp);
  fn("defense", m.defense);
  fn("hit_chance", m.hit_chance);
  fn("min_damage", m.min_damage);
  fn("max_damage", m.max_damage);
  fn("xp_reward", m.xp_reward);
  fn("min_gold", m.min_gold);
  fn("max_gold", m.max_gold);
  fn("sight_range", m.sight_range);
  fn("chase_range", m.chase_range);
  fn("attack_range", m.attack_range);
  fn("attack_interval_sec", m.attack_interval_sec);
  fn("walk_interval_min_sec", m.walk_interval_min_sec);
  fn("walk_interval_max_sec", m.walk_interval_max_sec);
  fn("idle_wait_min_sec", m.idle_wait_min_sec);
  fn("idle_wait_max_sec", m.idle_wait_max_sec);
  fn("home_radius", m.home_radius);
  fn("leash_multiplier", m.leash_multiplier);
  fn("target_switch_cooldown_sec", m.target_switch_cooldown_sec);
  fn("speed", m.speed);
  fn("flee_hp_percent", m.flee_hp_percent);
  fn("target_weight_nearest", m.target_weight_nearest);
  fn("target_weight_health", m.target_weight_health);
  fn("target_weight_damage", m.target_weight_damage);
  fn("change_target_chance_percent", m.change_target_chance_percent);
  fn("respawn_delay_sec", m.respawn_delay_sec);
  fn("can_walk", m.can_walk);
  fn("can_target_players", m.can_target_players);
  fn("can_retarget", m.can_retarget);
  fn("can_flee", m.can_flee);
  fn("can_heal", m.can_heal);
  fn("heal_chance_percent", m.heal_chance_percent);
  fn("heal_amount", m.heal_amount);
  fn("can_cast_ultimate", m.can_cast_ultimate);
  fn("ultimate_chance_percent", m.ultimate_chance_percent);
  fn("gfb_chance_percent", m.gfb_chance_percent);
  fn("is_training_dummy", m.is_training_dummy);
  fn("can_push", m.can_push);
  fn("can_push_items", m.can_push_items);
  fn("can_open_doors", m.can_open_doors);
  fn("can_target_summons", m.can_target_summons);
  fn("can_call_for_help", m.can_call_for_help);
  fn("can_summon", m.can_summon);
}

// Passes the field's current value as the fallback, so a key that cannot be read leaves the
// default of a freshly built record in place.
struct Reader {
  const Dictionary& d;
  void operator()(const char* key, std::string& v) { v = readers::read_string(d, key, v); }
  void operator()(const char* key, std::int64_t& v) { v = readers::read_int(d, key, v); }
  void operator()(const char* key, bool& v) { v = readers::read_bool(d, key, v); }
  // Assigns only when the reader returns a number, so otherwise the default stays.
  void operator()(const char* key, double& v) {
    if (auto r = readers::opt_finite_real(d, key))
      v = *r;
  }
};

struct Writer {
  Dictionary& d;
  template <typename T> void operator()(const char* key, const T& v) { d.set(key, v); }
};

} // namespace

std::string_view MonsterData::pattern_name(AttackPattern pattern) {
  for (const auto& [p, name] : PATTERNS) {
    if (p == pattern)
      return name;
  }
  return "MELEE";
}

// The match is exact and case-sensitive: "SPELL" is found, "spell" gives nullopt.
std::optional<MonsterData::AttackPattern> MonsterData::pattern_from_name(std::string_view name) {
  for (const auto& [p, n] : PATTERNS) {
    if (n == name)
      return p;
  }
  return std::nullopt;
}

MonsterData MonsterData::from_dict(const Dictionary& d) {
  MonsterData m;
  for_each_field(m, Reader{d});
  const Dictionary& drops = readers::read_dictionary(d, "drop_table");
  // An entry whose chance is not a finite number is skipped alone; the other drops are still read.
  for (std::size_t i = 0; i < drops.size(); ++i) {
    const Variant& chance = drops.value_at(i);
    if (chance.is_number() && std::isfinite(chance.to_real())) {
      m.drop_table.push_back({drops.key_at(i), chance.to_real()});
    }
  }
  // Takes an index or a name: 2 and "SPELL" both give SPELL. An index such as -1 or 6, an unknown
  // name or another type leaves MELEE. The range test comes before the cast, so the enum holds
  // only listed values.
  const Variant& pattern = d.get("attack_pattern");
  if (pattern.is_int() && pattern.as_int() >= 0 &&
      pattern.as_int() < static_cast<std::int64_t>(PATTERNS.size())) {
    m.attack_pattern = static_cast<AttackPattern>(pattern.as_int());
  } else if (pattern.is_string()) {
    m.attack_pattern = pattern_from_name(pattern.as_string()).value_or(m.attack_pattern);
  }
  return m;
}

Dictionary MonsterData::to_dict() const {
  Dictionary d;
  // for_each_field needs a mutable record because the reader writes through it, so this const
  // method visits a copy.
  MonsterData copy = *this;
  for_each_field(copy, Writer{d});
  Dictionary drops;
  for (const DropChance& e : drop_table)
    drops.set(e.item_name, e.chance_percent);
  d.set("drop_table", std::move(drops));
  // Written as the index, one of the two forms from_dict accepts.
  d.set("attack_pattern", static_cast<std::int64_t>(attack_pattern));
  return d;
}

} // namespace kasdor
