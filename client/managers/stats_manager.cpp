/*
 * Copies values that arrive from the server into the entity record and turns them into signals for
 * the rest of the client. The apply methods write the fields before they emit, so a listener that
 * reads the record back finds the new values; the skill rises are the exception, announced while
 * the old table is still in place. Heals and damage also show floating text over the parent node,
 * and damage can leave a splat on the floor. Comparisons with the old values decide which change
 * signals go out.
 */
#include "client/managers/stats_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/readers.hpp"
#include "shared/systems/player_state_system.hpp"

namespace kasdor {

using namespace readers;

namespace {
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color RED{1, 0, 0, 1};
constexpr Vector2 HEAL_TEXT_OFFSET{-10, -40};
constexpr Vector2 DAMAGE_TEXT_OFFSET{-10, -25};

// The cast drops the fraction toward zero, so callers round or truncate first. The value must fit
// in a long long.
std::string whole(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  return buf;
}
} // namespace

StatsManager::StatsManager() : Node("StatsManager") {}

// Gives listeners that are already connected their first values. player_leveled_up stays silent,
// since nothing has risen yet.
void StatsManager::on_ready() {
  update_all_ui();
  level_up_updated.emit(entity.level);
}

// Null without a parent or when the parent is not a Visual; heals and damage then still update the
// record but show nothing.
Visual* StatsManager::body() const { return dynamic_cast<Visual*>(parent()); }

void StatsManager::update_all_ui() {
  health_updated.emit(entity.hp);
  mana_updated.emit(entity.mana);
  xp_updated.emit(entity.xp, entity.max_xp);
  stats_updated.emit(Dictionary{{"speed", entity.speed},
                                {"attack_damage", entity.attack_damage},
                                {"min_damage", min_damage},
                                {"hit_chance", hit_chance}});
}

// Each read passes the field's present value as its fallback, so a key missing from the payload
// leaves that field as it was. Values are stored without clamping.
void StatsManager::apply_authoritative_stats(const Dictionary& p) {
  // Taken before the reads below overwrite them, for the comparisons at the end.
  const std::int64_t old_level = entity.level;
  const std::int64_t old_vocation = entity.vocation;
  const std::int64_t old_outfit = entity.outfit;

  entity.max_hp = read_real(p, "max_hp", entity.max_hp);
  entity.hp = read_real(p, "hp", entity.hp);
  entity.max_mana = read_real(p, "max_mana", entity.max_mana);
  entity.mana = read_real(p, "mana", entity.mana);
  entity.level = read_int(p, "level", entity.level);
  entity.xp = read_real(p, "xp", entity.xp);
  entity.max_xp = read_real(p, "max_xp", entity.max_xp);
  entity.speed = read_real(p, "speed", entity.speed);
  entity.attack_damage = read_int(p, "attack", entity.attack_damage);
  entity.defense = read_int(p, "defense", entity.defense);
  entity.armor = read_int(p, "armor", entity.armor);
  entity.cap_total = read_real(p, "cap_total", entity.cap_total);
  entity.vocation = read_int(p, "vocation", entity.vocation);
  entity.outfit = read_int(p, "outfit", entity.outfit);
  entity.pvp_kill_count = read_int(p, "pvp_kill_count", entity.pvp_kill_count);
  skull_seconds = read_int(p, "skull_seconds", skull_seconds);

  update_all_ui();
  level_up_updated.emit(entity.level);
  // level_up_updated reports the level on every call, this one only a rise: 5 to 6 emits both, 6
  // to 5 only the first.
  if (entity.level > old_level)
    player_leveled_up.emit(entity.level);
  if (entity.vocation != old_vocation)
    vocation_changed.emit(entity.vocation);
  if (entity.outfit != old_outfit)
    outfit_changed.emit(entity.outfit);
}

// Builds a whole new table instead of merging, so a skill the payload leaves out disappears from
// the record. Entries that are not dictionaries are skipped.
void StatsManager::apply_authoritative_skills(const Dictionary& payload) {
  const Dictionary& incoming = read_dictionary(payload, "skills");
  Dictionary next;
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    const Variant& v = incoming.value_at(i);
    if (!v.is_dictionary())
      continue;
    const std::string& name = incoming.key_at(i);
    const Dictionary& record = v.as_dictionary();
    const std::int64_t new_level = read_int(record, "level", 0);
    // Starting equal to the new level keeps a skill seen for the first time from counting as a
    // rise.
    std::int64_t old_level = new_level;
    if (const Variant* had = entity.skills.find(name); had && had->is_dictionary())
      old_level = read_int(had->as_dictionary(), "level", new_level);
    if (new_level > old_level)
      skill_leveled_up.emit(name, new_level);
    next.set(name, record);
  }
  // Replaced only after the loop, which needs the old levels. The second loop then emits with the
  // full new table in place, and as_dictionary fits there because only dictionaries were stored.
  entity.skills = std::move(next);
  for (std::size_t i = 0; i < entity.skills.size(); ++i) {
    const Dictionary& record = entity.skills.value_at(i).as_dictionary();
    skill_updated.emit(entity.skills.key_at(i), read_real(record, "exp"),
                       read_real(record, "exp_to_next"));
  }
}

void StatsManager::apply_authoritative_mana(double new_mana) {
  // std::clamp needs an upper bound that is not below the lower one, hence the inner max. With
  // max_mana 50, a new value of 70 is stored as 50.
  entity.mana = std::clamp(new_mana, 0.0, std::max(0.0, entity.max_mana));
  mana_updated.emit(entity.mana);
}

void StatsManager::apply_authoritative_heal(double new_hp) {
  // Must be worked out before hp is overwritten. From 80 to 95.4 it is 15.4, shown as "+15".
  const double healed = new_hp - entity.hp;
  entity.hp = std::clamp(new_hp, 0.0, std::max(0.0, entity.max_hp));
  health_updated.emit(entity.hp);
  if (healed > 0) {
    if (Visual* b = body())
      DamageLabels::spawn_text(b, "+" + whole(std::round(healed)), GREEN,
                               b->global_position() + HEAL_TEXT_OFFSET);
  }
}

void StatsManager::apply_authoritative_damage(double new_hp, double new_max_hp, std::int64_t damage,
                                              const LabelScene& damage_label_scene) {
  // Clamped against the incoming maximum, as the record still holds the old one: with a new
  // maximum of 150 and an old one of 100, 120 stays 120.
  entity.hp = std::clamp(new_hp, 0.0, std::max(0.0, new_max_hp));
  entity.max_hp = new_max_hp;
  health_updated.emit(entity.hp);
  Visual* b = body();
  if (b && blood_splat_scene) {
    // The splat becomes a sibling of the body, so it stays behind when the player walks on, and
    // the body's local position can be copied as it is.
    if (Node* floor = b->parent()) {
      if (std::shared_ptr<Visual> splat = blood_splat_scene()) {
        splat->set_position(b->position());
        floor->add_child(splat);
      }
    }
  }
  if (b)
    DamageLabels::spawn(b, static_cast<int>(damage), RED, b->global_position() + DAMAGE_TEXT_OFFSET,
                        damage_label_scene);
  // Comes last, after the splat and the number, and again for each call that leaves hp at zero.
  if (entity.hp <= 0)
    player_died.emit();
}

void StatsManager::apply_authoritative_xp(double new_xp, double new_max_xp, std::int64_t new_level,
                                          bool leveled_up) {
  entity.xp = new_xp;
  entity.max_xp = new_max_xp;
  // new_level counts only with this flag. update_all_ui already emits xp_updated, so the other
  // branch emits it alone.
  if (leveled_up) {
    entity.level = new_level;
    update_all_ui();
    level_up_updated.emit(entity.level);
    player_leveled_up.emit(entity.level);
  } else {
    xp_updated.emit(entity.xp, entity.max_xp);
  }
}

void StatsManager::apply_authoritative_respawn(double new_xp, double new_max_xp,
                                               std::int64_t new_level, bool de_leveled) {
  if (de_leveled)
    entity.level = new_level;
  entity.xp = new_xp;
  entity.max_xp = new_max_xp;
  // Refills to the maxima already in the record, since the call brings none.
  entity.hp = entity.max_hp;
  entity.mana = entity.max_mana;
  update_all_ui();
}

void StatsManager::set_outfit(std::int64_t new_outfit) {
  entity.outfit = new_outfit;
  outfit_changed.emit(new_outfit);
}

Dictionary StatsManager::get_status_data() const {
  Dictionary d;
  d.set("Level", entity.level);
  d.set("Ataque", entity.attack_damage);
  d.set("Defesa", entity.defense);
  d.set("Armor", entity.armor);
  d.set("Velocidade", entity.speed);
  d.set("Capacidade", entity.cap_total);
  // Truncated, not rounded: 1234.9 reads as 1234.
  d.set("XP", whole(std::trunc(entity.xp)) + " / " + whole(std::trunc(entity.max_xp)));
  d.set("Kills PVP", whole(static_cast<double>(entity.pvp_kill_count)) + " / " +
                         whole(PlayerStateSystem::RED_SKULL_KILL_THRESHOLD));
  return d;
}

} // namespace kasdor
