/*
 * Checks that characters, their side records, the market, the guilds and the world survive a trip
 * through the store, and that old, partial or damaged records load in a defined way. Tests either
 * save through the persistence service and load again, or plant a raw record or raw bytes
 * underneath it and look at what the load makes of them. A load result separates found, missing
 * and unreadable, and several loads supply a default value when the record is missing. Whole
 * dictionaries are often compared, so adding or renaming a stored field means updating the
 * expectations here.
 */
#include "server/services/persistence_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/readers.hpp"
#include "server/entities/server_monster.hpp"
#include "server/world/world.hpp"
#include "shared/config/skill_formula.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/temp_store.hpp"

namespace kasdor {
namespace {

using readers::read_dictionary;
using readers::read_int;
using readers::read_real;

// GoogleTest builds a new fixture object for each test, so the store member lives for one test
// only. Names such as Knight and Alice can therefore be reused between tests without one seeing
// the records of another.
class PersistenceServiceTest : public ::testing::Test {
protected:
  TempStore store;
};

// Builds a character whose fields differ from the defaults where a lost field would otherwise go
// unnoticed, including nested arrays, a Vector2 and fractional numbers.
PlayerEntity level_five_knight() {
  PlayerEntity p;
  p.level = 5;
  p.vocation = 0;
  p.xp = 42.0;
  p.gold = 100;
  p.bank_gold = 250;
  // Zero is chosen because a record without this field loads as 500 coins; a save that dropped the
  // zero would show up as 500.
  p.kasdor_coins = 0;
  p.owner_account = "alice";
  p.items = Array{Dictionary{{"name", "Slime Jelly"}, {"quantity", 3}}};
  p.equipment.set("weapon", Dictionary{{"name", "Spike Sword"},
                                       {"quantity", 1},
                                       {"slot", "weapon"},
                                       {"weapon_type", "sword"},
                                       {"attack", 10},
                                       {"attack_speed", 1.0}});
  p.quests =
      Dictionary{{"slime_hunt", Dictionary{{"state", "in_progress"}, {"progress", Array{3, 0}}}}};
  p.states = Array{Dictionary{
      {"type", "poison"}, {"ticks_left", 4}, {"damage", 2.5}, {"origin", Vector2{48.0f, 80.0f}}}};
  p.hunt_helper.set("expires_at", 1'900'000'000);
  p.last_seen_at = 1'700'000'000.5;
  p.pvp_skull_active_since = 12.0;
  // Loading recomputes the derived stats, so the fixture has to hold recomputed values as well, or
  // the saved and loaded records would differ. It must also run before hp is set, because hp is
  // taken from the max_hp it produces. Staying 7.5 below the maximum reveals a load that heals the
  // character to full.
  StatCalculator::recalculate(p);
  p.hp = p.max_hp - 7.5;
  return p;
}

// Compares the two characters through player_record, so the comparison covers just the stored
// fields. The checks after it pin values that matter on their own, in case both records were wrong
// in the same way.
TEST_F(PersistenceServiceTest, CharacterComesBackEqual) {
  PlayerEntity saved = level_five_knight();
  ASSERT_TRUE(PersistenceService::save_player(saved, "Sir Alice"));

  Loaded<std::shared_ptr<PlayerEntity>> back = PersistenceService::load_player("Sir Alice");
  ASSERT_TRUE(back.found());
  ASSERT_NE(back.value, nullptr);
  EXPECT_EQ(PersistenceService::player_record(*back.value),
            PersistenceService::player_record(saved));
  EXPECT_EQ(back.value->xp, 42.0);
  // The origin sits inside a dictionary inside an array, so this shows that the vector type
  // survives at depth and does not come back as a plain array or text.
  EXPECT_TRUE(back.value->states[0].as_dictionary().get("origin").is_vector2());
  EXPECT_EQ(back.value->kasdor_coins, 0);
  // Character names are case-sensitive keys: the lower-case spelling is a different, missing
  // record.
  EXPECT_TRUE(PersistenceService::load_player("sir alice").missing());
}

// keys() is compared as a vector, so the order counts as well as the names. A new stored field has
// to be added here at the position where player_record writes it.
TEST_F(PersistenceServiceTest, RecordHoldsTheStoredFieldsInOrder) {
  Dictionary record = PersistenceService::player_record(PlayerEntity());
  const std::vector<std::string> expected = {"hp",
                                             "max_hp",
                                             "mana",
                                             "max_mana",
                                             "level",
                                             "xp",
                                             "max_xp",
                                             "speed",
                                             "defense",
                                             "armor",
                                             "skills",
                                             "capacity",
                                             "cap_total",
                                             "equipment",
                                             "states",
                                             "vocation",
                                             "outfit",
                                             "attack_damage",
                                             "gold",
                                             "bank_gold",
                                             "kasdor_coins",
                                             "owner_account",
                                             "hunt_helper",
                                             "guild_id",
                                             "guild_rank",
                                             "last_seen_at",
                                             "items",
                                             "quests",
                                             "quest_points",
                                             "hit_chance",
                                             "min_damage",
                                             "stamina_minutes",
                                             "bonus_stamina_minutes",
                                             "training_seconds",
                                             "pk_mode_enabled",
                                             "pvp_kill_count",
                                             "pvp_kill_window_started_at",
                                             "pvp_kills_total",
                                             "pvp_skull_active_since"};
  EXPECT_EQ(record.keys(), expected);
}

// Plants a record with older skill names and checks the migration that runs at load. melee becomes
// sword, punch becomes fist and defense becomes shielding, while cooking has no counterpart and
// disappears. The result holds the full current skill set in its fixed order, whatever the stored
// order was.
TEST_F(PersistenceServiceTest, OldSkillNamesMigrate) {
  ASSERT_TRUE(DatabaseService::save_record(
      PersistenceService::PLAYERS_TABLE, "Veteran",
      Dictionary{{"skills", Dictionary{{"melee", Dictionary{{"level", 45}, {"exp", 80.0}}},
                                       {"punch", Dictionary{{"level", 12}}},
                                       {"defense", Dictionary{{"level", 30}}},
                                       {"magic", Dictionary{{"level", 8}, {"exp", 20.0}}},
                                       {"distance", Dictionary{{"level", 15.0}}},
                                       {"cooking", Dictionary{{"level", 99}}}}}}));
  Loaded<std::shared_ptr<PlayerEntity>> back = PersistenceService::load_player("Veteran");
  ASSERT_TRUE(back.found());
  const Dictionary& skills = back.value->skills;
  EXPECT_EQ(skills.keys(), (std::vector<std::string>{"fist", "club", "sword", "axe", "distance",
                                                     "shielding", "magic"}));
  struct Expected {
    const char* skill;
    std::int64_t level;
    double exp;
  };
  // Levels carry over but the progress of a renamed skill does not: melee at level 45 with exp 80
  // becomes sword 45 with exp 0, whereas magic keeps its name and its 20. The real 15.0 stored for
  // distance is read as level 15. Axe and club were not stored, so they get the default level 10.
  const Expected rows[] = {{"sword", 45, 0.0}, {"fist", 12, 0.0},     {"shielding", 30, 0.0},
                           {"magic", 8, 20.0}, {"distance", 15, 0.0}, {"axe", 10, 0.0},
                           {"club", 10, 0.0}};
  for (const Expected& row : rows) {
    SCOPED_TRACE(row.skill);
    const Dictionary& s = read_dictionary(skills, row.skill);
    EXPECT_EQ(s.get("level"), Variant(row.level));
    EXPECT_EQ(s.get("exp"), Variant(row.exp));
    // exp_to_next is absent from the planted record; the load derives it from the level, so it
    // follows the current formula.
    EXPECT_EQ(s.get("exp_to_next"), Variant(SkillFormula::exp_required(row.level)));
  }
}

// Both sword and melee map to sword, and entries are applied in stored order, so the second one
// replaces the first completely: level 33 rather than 20, and exp 0 because the winner came from a
// renamed skill. Swapping the two entries would change the result. An entry that is not a
// dictionary is ignored, which leaves club at its default level 10.
TEST_F(PersistenceServiceTest, LaterStoredNameWinsWhenTwoMapToOneSkill) {
  Dictionary skills = PersistenceService::migrate_skills(
      Dictionary{{"sword", Dictionary{{"level", 20}, {"exp", 5.0}}},
                 {"melee", Dictionary{{"level", 33}, {"exp", 9.0}}},
                 {"club", "not an entry"}});
  EXPECT_EQ(
      read_dictionary(skills, "sword"),
      (Dictionary{{"level", 33}, {"exp", 0.0}, {"exp_to_next", SkillFormula::exp_required(33)}}));
  EXPECT_EQ(read_int(read_dictionary(skills, "club"), "level"), 10);
}

// Stored max_hp and attack_damage are not believed. A level 5 character of vocation 0 gets a
// max_hp of 160 in place of the stored 100, and with no weapon the stored attack of 15 drops to 0.
// Current hp is real state, so it stays at 100 and is not raised to the new maximum.
TEST_F(PersistenceServiceTest, DerivedStatsAreRecomputedAtLoad) {
  ASSERT_TRUE(
      DatabaseService::save_record(PersistenceService::PLAYERS_TABLE, "Knight",
                                   Dictionary{{"level", 5},
                                              {"vocation", 0},
                                              {"hp", 100.0},
                                              {"max_hp", 100.0},
                                              {"attack_damage", 15},
                                              {"equipment", Dictionary{{"weapon", nullptr}}}}));
  Loaded<std::shared_ptr<PlayerEntity>> back = PersistenceService::load_player("Knight");
  ASSERT_TRUE(back.found());
  EXPECT_EQ(back.value->max_hp, 160.0);
  EXPECT_EQ(back.value->hp, 100.0);
  EXPECT_EQ(back.value->attack_damage, 0);
  // The planted equipment names only the weapon slot; the loaded one must still offer the complete
  // set of slots, so that code can look up a slot without checking that its key exists.
  EXPECT_EQ(back.value->equipment.keys(), PlayerEntity::empty_equipment().keys());
}

// Three outcomes are covered. The helmet is kept in its slot, the number under boots is not an
// item and leaves that slot nil, and the ring has no slot and goes to strays. The number is not
// reported as a stray, so strays holds items only.
TEST_F(PersistenceServiceTest, StoredEquipmentIsLaidOverTheEightSlots) {
  Dictionary helmet{{"name", "Leather Helmet"}, {"slot", "helmet"}, {"armor", 1}};
  Array strays;
  Dictionary slots = PersistenceService::migrate_equipment(
      Dictionary{{"ring", Dictionary{{"name", "Ring"}}}, {"helmet", helmet}, {"boots", 7}}, strays);
  EXPECT_EQ(slots.keys(), PlayerEntity::empty_equipment().keys());
  EXPECT_EQ(slots.get("helmet"), Variant(helmet));
  EXPECT_TRUE(slots.get("boots").is_nil());
  EXPECT_EQ(strays, (Array{Dictionary{{"name", "Ring"}}}));
}

// Follows a stray through the whole load: it is appended to the stored items, so the arrows stay
// at index 0 and the ring lands at index 1. Without this step the player would lose the item when
// the unknown slot is dropped.
TEST_F(PersistenceServiceTest, AnItemUnderAnUnknownSlotComesBackInTheBackpack) {
  ASSERT_TRUE(DatabaseService::save_record(
      PersistenceService::PLAYERS_TABLE, "Knight",
      Dictionary{{"items", Array{Dictionary{{"name", "Arrow"}, {"quantity", 3}}}},
                 {"equipment", Dictionary{{"ring", Dictionary{{"name", "Ring"}}}}}}));
  Loaded<std::shared_ptr<PlayerEntity>> back = PersistenceService::load_player("Knight");
  ASSERT_TRUE(back.found());
  EXPECT_EQ(back.value->equipment.keys(), PlayerEntity::empty_equipment().keys());
  // An assertion rather than an expectation, because the next line indexes the second item.
  ASSERT_EQ(back.value->items.size(), 2u);
  EXPECT_EQ(back.value->items[1], Variant(Dictionary{{"name", "Ring"}}));
}

// One row of the coin table: a label for the failure trace, the raw record to plant and the
// balance expected after loading.
struct CoinCase {
  const char* what;
  Dictionary record;
  std::int64_t coins;
};

// An absent balance and a stored zero must stay distinct. A record without the field gets 500
// coins, but a player who spent everything has a stored 0 and must not be given 500 again at the
// next login.
TEST_F(PersistenceServiceTest, MissingFieldsKeepTheirDefaults) {
  const Dictionary base{{"hp", 80.0}, {"max_hp", 100.0}, {"level", 1}, {"gold", 7}};
  Dictionary with_zero = base;
  with_zero.set("kasdor_coins", 0);
  Dictionary with_some = base;
  with_some.set("kasdor_coins", 1234);
  const CoinCase cases[] = {{"saved before coins existed", base, 500},
                            {"a spent balance stays spent", with_zero, 0},
                            {"a balance stays", with_some, 1234}};
  for (const CoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row saves under the same name, so each pass overwrites the record of the previous one.
    ASSERT_TRUE(DatabaseService::save_record(PersistenceService::PLAYERS_TABLE, "Old", c.record));
    Loaded<std::shared_ptr<PlayerEntity>> back = PersistenceService::load_player("Old");
    ASSERT_TRUE(back.found());
    EXPECT_EQ(back.value->kasdor_coins, c.coins);
    EXPECT_EQ(back.value->gold, 7);
    EXPECT_EQ(back.value->hp, 80.0);
    // Neither stamina nor skills is in the planted records, so both must equal what a newly made
    // PlayerEntity would have; the gold and hp that were stored must not be reset along with them.
    EXPECT_EQ(back.value->stamina_minutes, 2520.0);
    EXPECT_EQ(back.value->skills, PlayerEntity().skills);
  }
}

// A file that exists but cannot be parsed must not be reported as missing, or a caller could
// create a new character over it. The value stays null, so callers have to check the state before
// using it.
TEST_F(PersistenceServiceTest, DamagedCharacterIsUnreadableAndKept) {
  const auto file = store.record_file(PersistenceService::PLAYERS_TABLE, "Broken");
  // The hex escape ends at the h because that is not a hex digit. A letter from a to f in that
  // place would be swallowed into the escape and change the bytes.
  store_files::write_bytes(file, "\x85\xa2hp");
  Loaded<std::shared_ptr<PlayerEntity>> back = PersistenceService::load_player("Broken");
  EXPECT_TRUE(back.unreadable());
  EXPECT_EQ(back.value, nullptr);
  // The bytes are read again after the load to show that a failed load neither deletes nor
  // rewrites the file, which keeps it available for recovery.
  EXPECT_EQ(store_files::read_bytes(file), "\x85\xa2hp");
}

TEST_F(PersistenceServiceTest, ListsEveryStoredCharacter) {
  for (const char* name : {"Alice", "Bob", "Carol"}) {
    ASSERT_TRUE(PersistenceService::save_player(PlayerEntity(), name));
  }
  // Dave has a location but no player record, so he must not be listed: the names come from the
  // players table alone.
  ASSERT_TRUE(PersistenceService::save_player_location("Dave", "overworld", Vector2{}));
  std::vector<std::string> names = PersistenceService::list_player_names();
  // Sorting keeps the test independent of the order in which the store lists its records.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Alice", "Bob", "Carol"}));
}

// Missing side records still carry a usable value: the overworld at a default position, an empty
// depot whose next uid is 1, and no friends. Callers can use the value directly and consult the
// state only when they need to know whether something was stored.
TEST_F(PersistenceServiceTest, SideRecordsDefaultWhenNoneIsStored) {
  Loaded<Dictionary> location = PersistenceService::load_player_location("New");
  EXPECT_TRUE(location.missing());
  EXPECT_EQ(location.value, (Dictionary{{"map_id", "overworld"}, {"position", Vector2{}}}));
  EXPECT_EQ(PersistenceService::load_player_depot("New").value,
            (Dictionary{{"items", Array{}}, {"next_uid", 1}}));
  EXPECT_TRUE(PersistenceService::load_player_friends("New").value.empty());

  // A friends record that exists but lacks the expected field counts as found with an empty list,
  // neither missing nor unreadable.
  ASSERT_TRUE(DatabaseService::save_record(PersistenceService::FRIENDS_TABLE, "Odd",
                                           Dictionary{{"other", 1}}));
  Loaded<Array> odd = PersistenceService::load_player_friends("Odd");
  EXPECT_TRUE(odd.found());
  EXPECT_TRUE(odd.value.empty());
}

// Covers location, depot and friends in turn. All three are stored under the name Alice, so the
// test also shows that the tables do not overwrite one another.
TEST_F(PersistenceServiceTest, SideRecordsComeBackAsStored) {
  ASSERT_TRUE(
      PersistenceService::save_player_location("Alice", "underground", Vector2{123.0f, 456.0f}));
  Loaded<Dictionary> location = PersistenceService::load_player_location("Alice");
  ASSERT_TRUE(location.found());
  EXPECT_EQ(location.value.get("position"), Variant(Vector2{123.0f, 456.0f}));
  EXPECT_EQ(location.value.get("map_id"), Variant("underground"));

  // The item holds depot_uid 4 and the counter is saved as 5, one past the highest uid in use. The
  // counter is stored beside the items and must come back unchanged.
  Array depot{Dictionary{{"name", "Dagger"}, {"quantity", 1}, {"depot_uid", 4}}};
  ASSERT_TRUE(PersistenceService::save_player_depot("Alice", depot, 5));
  EXPECT_EQ(PersistenceService::load_player_depot("Alice").value,
            (Dictionary{{"items", depot}, {"next_uid", 5}}));

  ASSERT_TRUE(PersistenceService::save_player_friends("Alice", Array{"Bob", "Carol"}));
  EXPECT_EQ(PersistenceService::load_player_friends("Alice").value, (Array{"Bob", "Carol"}));
}

// Goes through defaults for a missing market, a save that filters offers, and a partial record.
// Completed and cancelled offers are dropped while the history is kept in full.
TEST_F(PersistenceServiceTest, MarketKeepsOnlyActiveOffers) {
  Loaded<MarketRecord> fresh = PersistenceService::load_market();
  EXPECT_TRUE(fresh.missing());
  EXPECT_EQ(fresh.value, MarketRecord{});
  EXPECT_EQ(fresh.value.to_dict(),
            (Dictionary{{"offers", Array{}}, {"history", Array{}}, {"next_offer_id", 1}}));

  Dictionary open{{"offer_id", 1}, {"status", "active"}, {"unit_price", 10}};
  Dictionary done{{"offer_id", 2}, {"status", "completed"}};
  Dictionary cancelled{{"offer_id", 3}, {"status", "cancelled"}};
  Array history{Dictionary{{"offer_id", 2}, {"total", 50}}};
  ASSERT_TRUE(PersistenceService::save_market(MarketRecord::from_dict(Dictionary{
      {"offers", Array{done, open, cancelled}}, {"history", history}, {"next_offer_id", 4}})));
  // next_offer_id stays 4 although only offer 1 remains, so the ids 2 and 3 are not handed out
  // again while the history still refers to offer 2.
  const Dictionary stored{{"offers", Array{open}}, {"history", history}, {"next_offer_id", 4}};
  // Reads the record beneath the persistence service to prove that closed offers never reach the
  // store; checking load_market alone could not tell filtering on save from filtering on load. The
  // match is exact, so the typed offer must not add fields that the original dictionary lacked.
  EXPECT_EQ(
      DatabaseService::load_record(PersistenceService::MARKET_TABLE, PersistenceService::MARKET_KEY)
          .value,
      stored);
  const Loaded<MarketRecord> back = PersistenceService::load_market();
  ASSERT_EQ(back.value.offers.size(), 1u);
  EXPECT_EQ(back.value.offers[0].offer_id, 1);
  EXPECT_EQ(back.value.offers[0].unit_price, 10);
  EXPECT_EQ(back.value.to_dict(), stored);

  // Replaces the market with a record that has a history only. Each absent field falls back by
  // itself, to no offers and next id 1, without discarding the history.
  ASSERT_TRUE(DatabaseService::save_record(PersistenceService::MARKET_TABLE,
                                           PersistenceService::MARKET_KEY,
                                           Dictionary{{"history", history}}));
  EXPECT_EQ(PersistenceService::load_market().value.to_dict(),
            (Dictionary{{"offers", Array{}}, {"history", history}, {"next_offer_id", 1}}));
}

// Mirrors the market test for guilds. The Color value shows that this type survives both the
// conversion to the typed record and the store.
TEST_F(PersistenceServiceTest, GuildsDefaultAndComeBack) {
  EXPECT_EQ(PersistenceService::load_guilds().value.to_dict(),
            (Dictionary{{"guilds", Array{}}, {"next_guild_id", 1}}));
  Dictionary state{{"guilds", Array{Dictionary{{"guild_id", 1},
                                               {"abbreviation", "ABC"},
                                               {"shield_color", Color{1.0f, 0.0f, 0.0f, 1.0f}}}}},
                   {"next_guild_id", 2}};
  ASSERT_TRUE(PersistenceService::save_guilds(GuildsRecord::from_dict(state)));
  EXPECT_EQ(PersistenceService::load_guilds().value.to_dict(), state);

  // The counter must survive on its own: with no guild list stored the list becomes empty, but the
  // next id stays 9 rather than restarting at 1.
  ASSERT_TRUE(DatabaseService::save_record(PersistenceService::GUILDS_TABLE,
                                           PersistenceService::GUILDS_KEY,
                                           Dictionary{{"next_guild_id", 9}}));
  EXPECT_EQ(PersistenceService::load_guilds().value.to_dict(),
            (Dictionary{{"guilds", Array{}}, {"next_guild_id", 9}}));
}

// A missing market loads as an empty one with next id 1. If damage looked the same, the server
// could carry on from that and save it over the real offers, so both shared records must report
// unreadable instead.
TEST_F(PersistenceServiceTest, DamagedMarketSaysSoInsteadOfLookingEmpty) {
  store_files::write_bytes(
      store.record_file(PersistenceService::MARKET_TABLE, PersistenceService::MARKET_KEY), "\xc1");
  EXPECT_TRUE(PersistenceService::load_market().unreadable());
  store_files::write_bytes(
      store.record_file(PersistenceService::GUILDS_TABLE, PersistenceService::GUILDS_KEY), "");
  EXPECT_TRUE(PersistenceService::load_guilds().unreadable());
}

// Uses two map instances to show that one world record gathers monsters and ground bags from both,
// and not just from the first map.
TEST_F(PersistenceServiceTest, WorldRecordHoldsMonstersAndBagsOfEveryFloor) {
  EXPECT_TRUE(PersistenceService::load_world().missing());
  World world;
  world.add_map_instance("overworld");
  world.add_map_instance("underground");
  auto slime = world.spawn_monster("slime", Vector2{48.0f, 80.0f}, "overworld");
  auto bat = world.spawn_monster("bat", Vector2{16.0f, 16.0f}, "underground");
  ASSERT_NE(slime, nullptr);
  ASSERT_NE(bat, nullptr);
  // Moves hp away from the maximum, so a record that stored max_hp in both fields would fail.
  slime->entity->hp = 12.5;
  Array loot{Dictionary{{"name", "Slime Jelly"}, {"quantity", 1}}};
  std::int64_t drop = world.add_ground_item(loot, 7, Vector2{80.0f, 80.0f}, "underground", 3);
  ASSERT_TRUE(PersistenceService::save_world(world));

  Loaded<Dictionary> back = PersistenceService::load_world();
  ASSERT_TRUE(back.found());
  // This is a reference into the loaded dictionary, so back has to stay alive and unchanged while
  // it is used. The checks below rely on spawn order: slime first, bat second.
  const Array& monsters = readers::read_array(back.value, "monsters");
  ASSERT_EQ(monsters.size(), 2u);
  EXPECT_EQ(monsters[0], Variant(Dictionary{{"id", slime->id},
                                            {"species", "slime"},
                                            {"position", slime->position},
                                            {"hp", 12.5},
                                            {"max_hp", slime->entity->max_hp}}));
  EXPECT_EQ(monsters[1].as_dictionary().get("species"), Variant("bat"));
  // Bags are keyed by their id as text, hence the conversion of the id that add_ground_item
  // returned. The bag keeps its items, gold, map and owner, so a loaded bag can be put back on the
  // right floor.
  EXPECT_EQ(read_dictionary(read_dictionary(back.value, "ground_items"), std::to_string(drop)),
            (Dictionary{{"items", loot},
                        {"gold", 7},
                        {"position", Vector2{80.0f, 80.0f}},
                        {"map_id", "underground"},
                        {"owner_entity_id", 3}}));
}

// player_write and depot_write only describe a write; nothing is stored until save_group receives
// all of them. That lets a trade hand over both characters and a depot in a single call instead of
// saving them one by one. Loading each record afterwards confirms that every member of the group
// was written under its own name.
TEST_F(PersistenceServiceTest, TradeOfTwoCharactersIsOneGroup) {
  PlayerEntity a;
  a.gold = 10;
  PlayerEntity b;
  b.gold = 90;
  ASSERT_TRUE(DatabaseService::save_group({PersistenceService::player_write(a, "A"),
                                           PersistenceService::player_write(b, "B"),
                                           PersistenceService::depot_write("A", Array{}, 2)}));
  EXPECT_EQ(PersistenceService::load_player("A").value->gold, 10);
  EXPECT_EQ(PersistenceService::load_player("B").value->gold, 90);
  EXPECT_EQ(read_int(PersistenceService::load_player_depot("A").value, "next_uid"), 2);
}

} // namespace
} // namespace kasdor
