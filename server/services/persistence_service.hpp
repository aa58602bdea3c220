#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.hpp"
#include "server/services/database_service.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/entities/guild_record.hpp"
#include "shared/entities/market_record.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {

class World;
struct PlayerSession;

// Characters and their side records on the store. Every loader says whether the record was
// found, missing or unreadable; an unreadable record must not be saved over with defaults.
class PersistenceService {
public:
  static constexpr std::string_view PLAYERS_TABLE = "players";
  static constexpr std::string_view LOCATIONS_TABLE = "player_locations";
  static constexpr std::string_view DEPOT_TABLE = "player_depots";
  static constexpr std::string_view FRIENDS_TABLE = "player_friends";
  static constexpr std::string_view MARKET_TABLE = "market";
  static constexpr std::string_view MARKET_KEY = "singleton";
  static constexpr std::string_view GUILDS_TABLE = "guilds";
  static constexpr std::string_view GUILDS_KEY = "singleton";
  static constexpr std::string_view WORLD_TABLE = "world";
  static constexpr std::string_view WORLD_KEY = "singleton";
  static constexpr std::string_view DEFAULT_MAP_ID = MapRegistry::DEFAULT_MAP_ID;

  static bool save_player(const PlayerEntity& entity, std::string_view display_name);
  // Filled from the stored record, skills and equipment migrated, stats recalculated; null
  // unless found.
  static Loaded<std::shared_ptr<PlayerEntity>> load_player(std::string_view display_name);
  // Every stored character's display name, unsorted.
  static std::vector<std::string> list_player_names();

  static bool save_player_location(std::string_view display_name, std::string_view map_id,
                                   Vector2 position);
  // As stored, else {map_id "overworld", position (0, 0)}.
  static Loaded<Dictionary> load_player_location(std::string_view display_name);
  // Saves a live character and its location; false when either save failed. A live character
  // is always stored as World::owned_character gives it, its trade offer and escrow included.
  static bool save_character(const World& world, const PlayerSession& session);
  // The same for the character record alone.
  static bool save_character_record(const World& world, const PlayerSession& session);

  static bool save_player_depot(std::string_view display_name, const Array& items,
                                std::int64_t next_uid);
  // As stored, else {items [], next_uid 1}.
  static Loaded<Dictionary> load_player_depot(std::string_view display_name);

  static bool save_player_friends(std::string_view display_name, const Array& friends);
  // The stored "friends" array; empty when none.
  static Loaded<Array> load_player_friends(std::string_view display_name);

  // Stores only the active offers, with history and next_offer_id unchanged.
  static bool save_market(const MarketRecord& state);
  // The stored market with each missing key defaulted, else the default market state.
  static Loaded<MarketRecord> load_market();

  static bool save_guilds(const GuildsRecord& state);
  // The stored guild state with each missing key defaulted, else the default guild state.
  static Loaded<GuildsRecord> load_guilds();

  // {monsters: [{id, species, position, hp, max_hp}], ground_items: {drop id: bag}} over every
  // floor; no running server writes or reads it.
  static Dictionary world_record(const World& world);
  static bool save_world(const World& world);
  // As stored; an empty dictionary unless found.
  static Loaded<Dictionary> load_world();

  // Records for group saves (a trade, a depot move, market escrow, a purchase credit).
  static Dictionary player_record(const PlayerEntity& entity);
  static RecordWrite player_write(const PlayerEntity& entity, std::string_view display_name);
  // The list is taken by value: a caller that moves it in, and takes it back out with
  // depot_items_of once the group is written, copies a large depot not at all.
  static RecordWrite depot_write(std::string_view display_name, Array items, std::int64_t next_uid);
  static Array depot_items_of(RecordWrite&& write);
  // The market as the store writes it, its offers given as encoded_offers() gave them for this
  // record (shared with the replies that follow).
  static RecordWrite market_write(const MarketRecord& state, const EncodedValue& encoded_offers);
  // The guilds record as GuildBoard::stored_record put it together from its pieces.
  static RecordWrite guilds_write(Dictionary stored_record);

  // The seven current skills from a stored skill set of any age.
  static Dictionary migrate_skills(const Dictionary& stored);
  // The eight slots, each stored slot laid over them. An item stored under any other key (an
  // older record) is appended to `strays` so that it reaches the backpack instead of a ninth
  // slot that nothing can unequip.
  static Dictionary migrate_equipment(const Dictionary& stored, Array& strays);
};

} // namespace kasdor
