/*
 * Sets up a new character and carries it to and from its dictionary form. Entity handles the
 * inherited fields in both directions, and this class then adds or reads its own under matching
 * keys. Reading goes over an already constructed player, so whatever the dictionary lacks keeps
 * the value the constructor gave it.
 */
#include "shared/entities/player_entity.hpp"

#include "shared/config/capacity_formula.hpp"
#include "shared/data/hunt_helper_data.hpp"
#include "shared/data/skill_data.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/entities/record_fields.hpp"

namespace kasdor {

// These texts are the keys of the equipment dictionary, so changing one changes the key. With
// fewer than eight names the rest would be null pointers, which empty_equipment() would hand on as
// keys.
const char* const PlayerEntity::EQUIPMENT_SLOTS[8] = {"helmet", "armor",  "legs",     "boots",
                                                      "weapon", "shield", "backpack", "ammo"};

// An empty slot is a key holding a default Variant, not a missing key.
Dictionary PlayerEntity::empty_equipment() {
  Dictionary slots;
  for (const char* slot : EQUIPMENT_SLOTS)
    slots.set(slot, Variant());
  return slots;
}

PlayerEntity::PlayerEntity() {
  max_hp = hp = static_cast<double>(VocationData::BASE_HP);
  max_mana = mana = static_cast<double>(VocationData::BASE_MANA);
  defense = VocationData::BASE_DEFENSE;
  speed = VocationData::BASE_SPEED;
  // The constructor body runs after the member initialisers, so this replaces the 400.0 given in
  // the header.
  cap_total = VocationData::BASE_CAP;
  attack_damage = 0;
  hunt_helper = HuntHelperData::default_config();
  skills = SkillData::default_skills();
  capacity = CapacityFormula::BASE_SLOTS;
  equipment = empty_equipment();
}

Dictionary PlayerEntity::to_dict() const {
  Dictionary d = Entity::to_dict();
  d.set("vocation", vocation);
  d.set("outfit", outfit);
  d.set("attack_damage", attack_damage);
  d.set("gold", gold);
  d.set("bank_gold", bank_gold);
  d.set("kasdor_coins", kasdor_coins);
  d.set("owner_account", owner_account);
  d.set("hunt_helper", hunt_helper);
  d.set("guild_id", guild_id);
  d.set("guild_rank", guild_rank);
  d.set("last_seen_at", last_seen_at);
  d.set("items", items);
  d.set("quests", quests);
  d.set("quest_points", quest_points);
  d.set("stamina_minutes", stamina_minutes);
  d.set("bonus_stamina_minutes", bonus_stamina_minutes);
  d.set("training_seconds", training_seconds);
  d.set("combat_state", combat_state);
  d.set("pk_mode_enabled", pk_mode_enabled);
  d.set("pvp_kill_count", pvp_kill_count);
  d.set("pvp_kill_window_started_at", pvp_kill_window_started_at);
  d.set("pvp_kills_total", pvp_kills_total);
  d.set("pvp_skull_active_since", pvp_skull_active_since);
  d.set("cap_total", cap_total);
  d.set("hit_chance", hit_chance);
  d.set("min_damage", min_damage);
  return d;
}

// Integer fields take integers only, so gold given as 12.0 is ignored, while real fields such as
// cap_total take either kind of number.
void PlayerEntity::apply_dict(const Dictionary& d) {
  using namespace record_fields;
  Entity::apply_dict(d);
  take(d, "vocation", vocation);
  take(d, "outfit", outfit);
  take(d, "attack_damage", attack_damage);
  take(d, "gold", gold);
  take(d, "bank_gold", bank_gold);
  take(d, "kasdor_coins", kasdor_coins);
  take(d, "owner_account", owner_account);
  // Replaced as a whole, not merged: a default setting that the given dictionary lacks is gone
  // afterwards.
  take(d, "hunt_helper", hunt_helper);
  take(d, "guild_id", guild_id);
  take(d, "guild_rank", guild_rank);
  take(d, "last_seen_at", last_seen_at);
  take(d, "items", items);
  take(d, "quests", quests);
  take(d, "quest_points", quest_points);
  take(d, "stamina_minutes", stamina_minutes);
  take(d, "bonus_stamina_minutes", bonus_stamina_minutes);
  take(d, "training_seconds", training_seconds);
  take(d, "combat_state", combat_state);
  take(d, "pk_mode_enabled", pk_mode_enabled);
  take(d, "pvp_kill_count", pvp_kill_count);
  take(d, "pvp_kill_window_started_at", pvp_kill_window_started_at);
  take(d, "pvp_kills_total", pvp_kills_total);
  take(d, "pvp_skull_active_since", pvp_skull_active_since);
  take(d, "cap_total", cap_total);
  take(d, "hit_chance", hit_chance);
  take(d, "min_damage", min_damage);
}

} // namespace kasdor
