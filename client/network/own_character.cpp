/*
 * Keeps the player's own character data and tells listeners which part changed. A private spawn
 * fills nearly everything at once and then announces field by field; afterwards the setters each
 * store one part and emit its Field. Values are stored before the signal, so a listener can read
 * the new state from the object.
 */
#include "client/network/own_character.hpp"

#include "platform/readers.hpp"

namespace kasdor {

using namespace readers;

// Turns the server's list of quests into a dictionary keyed by quest_id. Entries that are not
// dictionaries or have no id are skipped, so [5, {quest_id: "a"}] yields one quest, "a". If an id
// repeats, its entries share one key.
Dictionary OwnCharacter::quests_from_spawn(const Array& active_quests) {
  Dictionary quests;
  for (const Variant& v : active_quests) {
    if (!v.is_dictionary())
      continue;
    const Dictionary& q = v.as_dictionary();
    const std::string id = read_string(q, "quest_id");
    if (id.empty())
      continue;
    quests.set(id, Dictionary{{"quest_name", read_string(q, "quest_name")},
                              {"progress", read_array(q, "progress")},
                              {"objectives", read_array(q, "objectives")}});
  }
  return quests;
}

// The position is not read here, because adopt_own_spawn stores it for spawns without items too.
void OwnCharacter::fill_from_private_spawn(const Dictionary& p) {
  // A spawn without a map id falls back to the registry's default map.
  local_spawn_map_id = read_string(p, "map_id", std::string(MapRegistry::DEFAULT_MAP_ID));
  local_spawn_items = read_array(p, "items");
  local_spawn_equipment = read_dictionary(p, "equipment");
  local_spawn_stats = read_dictionary(p, "stats");
  local_spawn_skills = read_dictionary(p, "skills");
  _bank_gold = read_int(p, "gold");
  _bank_bank_gold = read_int(p, "bank_gold");
  _kasdor_coins = read_int(p, "kasdor_coins");
  local_spawn_in_guild = read_bool(p, "in_guild");
  local_spawn_guild_abbreviation = read_string(p, "guild_abbreviation");
  local_spawn_guild_shield_color = read_color(p, "guild_shield_color", Color{});
  _active_quests = quests_from_spawn(read_array(p, "active_quests"));
  // Both stamina values sit in a nested dictionary, unlike the flat fields around them.
  const Dictionary& stamina = read_dictionary(p, "stamina");
  _stamina_minutes = read_real(stamina, "stamina_minutes");
  _bonus_stamina_minutes = read_real(stamina, "bonus_stamina_minutes");
  _training_seconds = read_int(p, "training_seconds");
  _combat_state = read_int(p, "combat_state");
  _in_pz = read_bool(p, "in_pz");
  _in_login_protect = read_bool(p, "login_protected");
  _pk_mode_enabled = read_bool(p, "pk_mode_enabled");
  _is_supporter = read_bool(p, "is_supporter");
  _supporter_seconds_left = read_int(p, "supporter_seconds_left");
  // Comes last, so no listener sees a half-filled character.
  announce_all();
}

void OwnCharacter::announce_all() {
  // Covers the fields that have a Field value here; map, items, equipment, stats and skills are
  // not announced. A new Field filled by the spawn must be added to this list, or its listeners
  // miss the sign-in.
  for (Field f : {Field::BANK_GOLD, Field::BANK_BANK_GOLD, Field::KASDOR_COINS, Field::SUPPORTER,
                  Field::GUILD, Field::ACTIVE_QUESTS, Field::STAMINA, Field::TRAINING,
                  Field::PK_MODE, Field::COMBAT_STATE, Field::IN_PZ, Field::LOGIN_PROTECT})
    changed.emit(f);
}

// Like the other setters, emits even when the value is unchanged.
void OwnCharacter::set_bank_gold(std::int64_t gold) {
  _bank_gold = gold;
  changed.emit(Field::BANK_GOLD);
}

void OwnCharacter::set_bank_bank_gold(std::int64_t gold) {
  _bank_bank_gold = gold;
  changed.emit(Field::BANK_BANK_GOLD);
}

void OwnCharacter::set_kasdor_coins(std::int64_t coins) {
  _kasdor_coins = coins;
  changed.emit(Field::KASDOR_COINS);
}

// Both values are stored before the one signal, so flag and remaining time match for listeners.
void OwnCharacter::set_supporter(bool is_supporter, std::int64_t seconds_left) {
  _is_supporter = is_supporter;
  _supporter_seconds_left = seconds_left;
  changed.emit(Field::SUPPORTER);
}

// Replaces the whole set, so quests missing from the argument disappear.
void OwnCharacter::set_active_quests(Dictionary quests) {
  _active_quests = std::move(quests);
  changed.emit(Field::ACTIVE_QUESTS);
}

void OwnCharacter::set_stamina(double minutes, double bonus_minutes) {
  _stamina_minutes = minutes;
  _bonus_stamina_minutes = bonus_minutes;
  changed.emit(Field::STAMINA);
}

void OwnCharacter::set_training_seconds(std::int64_t seconds) {
  _training_seconds = seconds;
  changed.emit(Field::TRAINING);
}

void OwnCharacter::set_pk_mode_enabled(bool enabled) {
  _pk_mode_enabled = enabled;
  changed.emit(Field::PK_MODE);
}

void OwnCharacter::set_combat_state(std::int64_t state) {
  _combat_state = state;
  changed.emit(Field::COMBAT_STATE);
}

void OwnCharacter::set_in_pz(bool in_pz) {
  _in_pz = in_pz;
  changed.emit(Field::IN_PZ);
}

void OwnCharacter::set_in_login_protect(bool in_login_protect) {
  _in_login_protect = in_login_protect;
  changed.emit(Field::LOGIN_PROTECT);
}

} // namespace kasdor
