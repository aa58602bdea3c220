/*
 * Translates live game state into database records and back, for characters, locations, depots,
 * friends, the market, guilds and the world. The save functions write one record at once, while
 * the write builders only return entries that a caller can hand to DatabaseService::save_group to
 * commit together. Loaders pass on the store's status beside the value, so a caller can tell a
 * default for a missing record from one standing in for an unreadable record. Player records also
 * pass through migration and a stat recalculation on load.
 */
#include "server/services/persistence_service.hpp"

#include <cmath>
#include <string>

#include "platform/readers.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/world/ground_item_bag.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/config/skill_formula.hpp"
#include "shared/systems/guild_system.hpp"
#include "shared/systems/market_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

namespace {

// Only save_player and load_player open a scope under this section.
constexpr std::string_view PROFILE_SECTION = "Persistence";

Dictionary location_default() {
  return Dictionary{{"map_id", PersistenceService::DEFAULT_MAP_ID}, {"position", Vector2{}}};
}

// A new depot has no items and starts its uid counter at 1.
Dictionary depot_default() { return Dictionary{{"items", Array{}}, {"next_uid", 1}}; }

Dictionary depot_record(const Array& items, std::int64_t next_uid) {
  return Dictionary{{"items", items}, {"next_uid", next_uid}};
}

// A found record as its own dictionary, else the default, keeping how it was obtained.
Loaded<Dictionary> as_stored_or(Loaded<Dictionary> read, Dictionary fallback) {
  // Missing and unreadable records both receive the fallback, with the status untouched, so check
  // the status before saving the value back.
  if (!read.found())
    read.value = std::move(fallback);
  return read;
}

} // namespace

// The one list of character fields that get stored, shared by save_player and player_write. A
// field left out here is lost at the next save. load_player reads "skills" and "equipment" again
// by these names, so both sides must change together.
Dictionary PersistenceService::player_record(const PlayerEntity& p) {
  return Dictionary{
      {"hp", p.hp},
      {"max_hp", p.max_hp},
      {"mana", p.mana},
      {"max_mana", p.max_mana},
      {"level", p.level},
      {"xp", p.xp},
      {"max_xp", p.max_xp},
      {"speed", p.speed},
      {"defense", p.defense},
      {"armor", p.armor},
      {"skills", p.skills},
      {"capacity", p.capacity},
      {"cap_total", p.cap_total},
      {"equipment", p.equipment},
      {"states", p.states},
      {"vocation", p.vocation},
      {"outfit", p.outfit},
      {"attack_damage", p.attack_damage},
      {"gold", p.gold},
      {"bank_gold", p.bank_gold},
      {"kasdor_coins", p.kasdor_coins},
      {"owner_account", p.owner_account},
      {"hunt_helper", p.hunt_helper},
      {"guild_id", p.guild_id},
      {"guild_rank", p.guild_rank},
      {"last_seen_at", p.last_seen_at},
      {"items", p.items},
      {"quests", p.quests},
      {"quest_points", p.quest_points},
      {"hit_chance", p.hit_chance},
      {"min_damage", p.min_damage},
      {"stamina_minutes", p.stamina_minutes},
      {"bonus_stamina_minutes", p.bonus_stamina_minutes},
      {"training_seconds", p.training_seconds},
      {"pk_mode_enabled", p.pk_mode_enabled},
      {"pvp_kill_count", p.pvp_kill_count},
      {"pvp_kill_window_started_at", p.pvp_kill_window_started_at},
      {"pvp_kills_total", p.pvp_kills_total},
      {"pvp_skull_active_since", p.pvp_skull_active_since},
  };
}

// Builds the entry without touching the store. It uses the same table, key and record as
// save_player, so either path replaces the same file.
RecordWrite PersistenceService::player_write(const PlayerEntity& entity,
                                             std::string_view display_name) {
  return RecordWrite{std::string(PLAYERS_TABLE), std::string(display_name), player_record(entity)};
}

// Takes the items by value so that a caller can move them in; the record has the same two keys as
// depot_record.
RecordWrite PersistenceService::depot_write(std::string_view display_name, Array items,
                                            std::int64_t next_uid) {
  RecordWrite write{std::string(DEPOT_TABLE), std::string(display_name), {}};
  write.record.set("items", std::move(items));
  write.record.set("next_uid", next_uid);
  return write;
}

// Reverses depot_write by moving the items back out, which leaves the write unfit for saving. A
// record without an "items" array gives an empty array.
Array PersistenceService::depot_items_of(RecordWrite&& write) {
  Variant* items = write.record.find("items");
  return items && items->is_array() ? std::move(items->as_array()) : Array{};
}

// The caller supplies the offers already encoded, whereas save_market asks the state for them.
// Both target the same table and key.
RecordWrite PersistenceService::market_write(const MarketRecord& state,
                                             const EncodedValue& encoded_offers) {
  return RecordWrite{std::string(MARKET_TABLE), std::string(MARKET_KEY),
                     state.to_dict(encoded_offers)};
}

// Expects the dictionary form of the guilds record, as save_guilds gets from to_dict, and stores
// it unchanged.
RecordWrite PersistenceService::guilds_write(Dictionary stored_record) {
  return RecordWrite{std::string(GUILDS_TABLE), std::string(GUILDS_KEY), std::move(stored_record)};
}

// The location is saved even when the character save fails. These are two separate writes, so
// false can mean that one of them was stored.
bool PersistenceService::save_character(const World& world, const PlayerSession& session) {
  const bool player_saved = save_character_record(world, session);
  const bool location_saved =
      save_player_location(session.display_name, session.map_id, session.position);
  return player_saved && location_saved;
}

// session.entity must be set, since it is dereferenced without a test.
bool PersistenceService::save_character_record(const World& world, const PlayerSession& session) {
  return save_player(world.owned_character(session.entity_id, *session.entity),
                     session.display_name);
}

bool PersistenceService::save_player(const PlayerEntity& entity, std::string_view display_name) {
  // Built before the profile scope opens, so the measured time covers the store call and not the
  // conversion.
  Dictionary record = player_record(entity);
  ProfileScope scope(PROFILE_SECTION);
  return DatabaseService::save_record(PLAYERS_TABLE, display_name, record);
}

// The value stays a null pointer unless the status is FOUND, so test it before dereferencing.
Loaded<std::shared_ptr<PlayerEntity>>
PersistenceService::load_player(std::string_view display_name) {
  Loaded<Dictionary> read;
  {
    ProfileScope scope(PROFILE_SECTION);
    read = DatabaseService::load_record(PLAYERS_TABLE, display_name);
  }
  Loaded<std::shared_ptr<PlayerEntity>> out;
  out.status = read.status;
  if (!read.found())
    return out;
  auto player = std::make_shared<PlayerEntity>();
  // Order matters: apply_dict fills the entity first, then skills and equipment are replaced by
  // their migrated forms read from the raw record. Strays are appended after that, so they join
  // the loaded items instead of being overwritten by them.
  player->apply_dict(read.value);
  player->skills = migrate_skills(readers::read_dictionary(read.value, "skills"));
  Array strays;
  player->equipment = migrate_equipment(readers::read_dictionary(read.value, "equipment"), strays);
  for (Variant& item : strays)
    player->items.push_back(std::move(item));
  // Runs last so that the stats are worked out from the migrated skills and equipment.
  StatCalculator::recalculate(*player);
  out.value = std::move(player);
  return out;
}

Dictionary PersistenceService::migrate_skills(const Dictionary& stored) {
  return SkillSystem::normalize_stored_skills(Variant(stored));
}

// Fits stored equipment to the slots of empty_equipment. If a known slot holds item A, an unknown
// key holds item B and another key holds the number 5, the result has A in its slot, B goes to
// strays and the 5 is dropped. Known slots absent from the record keep their empty value.
Dictionary PersistenceService::migrate_equipment(const Dictionary& stored, Array& strays) {
  Dictionary slots = PlayerEntity::empty_equipment();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const Variant& item = stored.value_at(i);
    // Nil passes because it can stand in a slot; any other value that is not a dictionary is no
    // item.
    if (!item.is_dictionary() && !item.is_nil())
      continue;
    if (slots.has(stored.key_at(i)))
      slots.set(stored.key_at(i), item);
    else if (item.is_dictionary())
      strays.push_back(item);
  }
  return slots;
}

// Goes by record files, so a name listed here can still load as UNREADABLE.
std::vector<std::string> PersistenceService::list_player_names() {
  return DatabaseService::list_keys(PLAYERS_TABLE);
}

bool PersistenceService::save_player_location(std::string_view display_name,
                                              std::string_view map_id, Vector2 position) {
  return DatabaseService::save_record(LOCATIONS_TABLE, display_name,
                                      Dictionary{{"map_id", map_id}, {"position", position}});
}

Loaded<Dictionary> PersistenceService::load_player_location(std::string_view display_name) {
  return as_stored_or(DatabaseService::load_record(LOCATIONS_TABLE, display_name),
                      location_default());
}

bool PersistenceService::save_player_depot(std::string_view display_name, const Array& items,
                                           std::int64_t next_uid) {
  return DatabaseService::save_record(DEPOT_TABLE, display_name, depot_record(items, next_uid));
}

Loaded<Dictionary> PersistenceService::load_player_depot(std::string_view display_name) {
  return as_stored_or(DatabaseService::load_record(DEPOT_TABLE, display_name), depot_default());
}

bool PersistenceService::save_player_friends(std::string_view display_name, const Array& friends) {
  return DatabaseService::save_record(FRIENDS_TABLE, display_name,
                                      Dictionary{{"friends", friends}});
}

Loaded<Array> PersistenceService::load_player_friends(std::string_view display_name) {
  Loaded<Dictionary> read = DatabaseService::load_record(FRIENDS_TABLE, display_name);
  Loaded<Array> out;
  out.status = read.status;
  // Otherwise the list stays empty, and only the status separates "no friends stored" from "could
  // not be read".
  if (read.found())
    out.value = readers::read_array(read.value, "friends");
  return out;
}

bool PersistenceService::save_market(const MarketRecord& state) {
  return DatabaseService::save_record(MARKET_TABLE, MARKET_KEY,
                                      state.to_dict(state.encoded_offers()));
}

Loaded<MarketRecord> PersistenceService::load_market() {
  Loaded<Dictionary> read = DatabaseService::load_record(MARKET_TABLE, MARKET_KEY);
  Loaded<MarketRecord> out;
  out.status = read.status;
  // The default state also accompanies an unreadable record, so saving it without checking the
  // status would replace the stored market.
  out.value = read.found() ? MarketRecord::from_dict(read.value) : MarketSystem::default_state();
  return out;
}

bool PersistenceService::save_guilds(const GuildsRecord& state) {
  return DatabaseService::save_record(GUILDS_TABLE, GUILDS_KEY, state.to_dict());
}

// Same pattern as load_market; GuildService::ensure_loaded depends on the status to avoid adopting
// the default for an unreadable record.
Loaded<GuildsRecord> PersistenceService::load_guilds() {
  Loaded<Dictionary> read = DatabaseService::load_record(GUILDS_TABLE, GUILDS_KEY);
  Loaded<GuildsRecord> out;
  out.status = read.status;
  out.value = read.found() ? GuildsRecord::from_dict(read.value) : GuildSystem::default_state();
  return out;
}

// Flattens all floors into one monster list and one bag dictionary. Null floors, monsters and bags
// are skipped.
Dictionary PersistenceService::world_record(const World& world) {
  Array monsters;
  // Dictionary keys are text, so drop ids are written in decimal.
  Dictionary ground_items;
  for (const auto& [floor_id, floor] : world.map_instances) {
    if (!floor)
      continue;
    for (const auto& [id, monster] : floor->monsters) {
      if (!monster)
        continue;
      // A monster without an entity is written with hp and max_hp 0.0 rather than left out.
      monsters.push_back(Dictionary{{"id", monster->id},
                                    {"species", monster->species},
                                    {"position", monster->position},
                                    {"hp", monster->entity ? monster->entity->hp : 0.0},
                                    {"max_hp", monster->entity ? monster->entity->max_hp : 0.0}});
    }
    for (const auto& [drop_id, bag] : floor->ground_items) {
      if (!bag)
        continue;
      // Drop 42 is stored under "42". Bags from every floor share this dictionary, so drop ids
      // need to be unique across floors; map_id records where each bag lies.
      ground_items.set(std::to_string(drop_id),
                       Dictionary{{"items", bag->items},
                                  {"gold", bag->gold},
                                  {"position", bag->position},
                                  {"map_id", bag->map_id},
                                  {"owner_entity_id", bag->owner_entity_id}});
    }
  }
  return Dictionary{{"monsters", std::move(monsters)}, {"ground_items", std::move(ground_items)}};
}

bool PersistenceService::save_world(const World& world) {
  return DatabaseService::save_record(WORLD_TABLE, WORLD_KEY, world_record(world));
}

// No default is filled in here: unless a record was found, the caller gets the store's own result
// and must handle it.
Loaded<Dictionary> PersistenceService::load_world() {
  return DatabaseService::load_record(WORLD_TABLE, WORLD_KEY);
}

} // namespace kasdor
