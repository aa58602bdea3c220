/*
 * Checks how the ranking list is put together, first with hand-made rows given to build_union,
 * then through handle_request on a small test world. The request tests write saves, connect
 * players or ghosts, ask for the list and look up levels in the reply. Values read from saves stay
 * in a cache that belongs to the manager class and not to one test, so the fixture empties it
 * before and after each test. Time moves only where a test advances the clock, which is how the
 * age of that cache is tested.
 */
#include "server/managers/ranking_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/readers.hpp"
#include "server/services/persistence_service.hpp"
#include "tests/server/services/store_files.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

RankingEntry row(std::string name, std::int64_t level, std::int64_t melee, std::int64_t distance,
                 std::int64_t magic, std::int64_t shield, std::int64_t kills) {
  return RankingEntry{std::move(name), level, melee, distance, magic, shield, kills};
}

std::vector<std::string> names_of(const std::vector<RankingEntry>& rows) {
  std::vector<std::string> out;
  for (const RankingEntry& r : rows)
    out.push_back(r.name);
  return out;
}

char digit(int i) { return static_cast<char>('0' + i); }
// "c000", "c001", ...: names in the same order as the numbers.
std::string numbered(int i) {
  // Holds for 0 to 999, because digit needs a value from 0 to 9: 109 splits into 1, 0 and 9 and
  // gives "c109". The fixed width is what makes name order agree with number order.
  return std::string("c") + digit(i / 100) + digit(i / 10 % 10) + digit(i % 10);
}

TEST(RankingUnion, AMagicLeaderAmongOthersIsListed) {
  std::vector<RankingEntry> rows;
  for (int i = 0; i < 110; ++i) {
    const int v = 1000 - i;
    rows.push_back(row(numbered(i), v, v, v, 0, v, v));
  }
  rows.push_back(row("Mage", 0, 0, 0, 9999, 0, 0));
  const std::vector<RankingEntry> out = RankingManager::build_union(rows);
  // The best hundred by level are c000 to c099, and the other categories with falling values pick
  // the same ones. In magic, Mage comes first and the remaining 99 places are ties at 0, which go
  // to c000 to c098, already listed. That makes 100 + 1 = 101.
  ASSERT_EQ(out.size(), 101u);
  EXPECT_EQ(out.back().name, "Mage");
  EXPECT_EQ(out.front().name, "c000");
}

TEST(RankingUnion, EqualValuesInEveryCategoryGiveOneTopHundred) {
  std::vector<RankingEntry> rows;
  for (int i = 0; i < 110; ++i)
    rows.push_back(row(numbered(i), i, i, i, i, i, i));
  const std::vector<RankingEntry> out = RankingManager::build_union(rows);
  ASSERT_EQ(out.size(), 100u);
  // The values 109 down to 10 fill the hundred places, so c009 and lower miss the cut in every
  // category.
  EXPECT_EQ(out.front().name, numbered(109));
  EXPECT_EQ(out.back().name, numbered(10));
}

TEST(RankingUnion, TiesGoByNameInCharacterCodeOrder) {
  std::vector<RankingEntry> rows;
  // Rows go in from c499 down to c000, so keeping the input order could not give the expected
  // result.
  for (int i = 499; i >= 0; --i)
    rows.push_back(row(numbered(i), 0, 0, 0, 0, 0, 0));
  rows.push_back(row("B", 0, 0, 0, 0, 0, 0));
  rows.push_back(row("d", 0, 0, 0, 0, 0, 0)); // lower case sorts after every capital
  const std::vector<RankingEntry> out = RankingManager::build_union(rows);
  ASSERT_EQ(out.size(), 100u);
  EXPECT_EQ(out[0].name, "B");
  EXPECT_EQ(out[1].name, "c000");
  // B takes the first of the hundred places, which leaves 99 for c000 to c098.
  EXPECT_EQ(out[99].name, numbered(98));
  for (const RankingEntry& r : out)
    EXPECT_NE(r.name, "d");
}

TEST(RankingUnion, ALeaderOfTwoCategoriesIsListedOnceAtItsFirstPlace) {
  const std::vector<RankingEntry> out =
      RankingManager::build_union({row("Ann", 5, 90, 1, 0, 1, 0), row("Bob", 9, 1, 1, 0, 1, 0)});
  // Level is looked at first and puts Bob (9) before Ann (5). Ann's lead in melee, 90 to 1,
  // neither moves her up nor lists her again.
  EXPECT_EQ(names_of(out), (std::vector<std::string>{"Bob", "Ann"}));
  EXPECT_TRUE(RankingManager::build_union({}).empty());
}

class RankingManagerTest : public ::testing::Test {
protected:
  void SetUp() override { RankingManager::clear_cache(); }
  void TearDown() override { RankingManager::clear_cache(); }
  void store(const std::string& name, std::int64_t level) {
    PlayerEntity p;
    p.level = level;
    ASSERT_TRUE(PersistenceService::save_player(p, name));
  }
  Dictionary ask() {
    // Reuses a connection when there is one. Otherwise it connects Asker, who is then online and
    // takes a row in the list, so a test that counts rows has to allow for that.
    auto anyone = fx.world.connections.empty() ? fx.connect("Asker", {0, 0})
                                               : fx.world.connections.begin()->second;
    return RankingManager::handle_request(fx.world, *anyone, {});
  }
  std::int64_t level_of(const Dictionary& reply, const std::string& name) {
    for (const Variant& r : readers::read_array(reply, "players")) {
      if (r.as_dictionary().get("name").as_string() == name)
        return r.as_dictionary().get("level").as_int();
    }
    // -1 means the name is not listed; the levels stored by these tests are all positive.
    return -1;
  }
  WorldFixture fx;
};

TEST_F(RankingManagerTest, LiveValuesWinOverTheSaveAndGhostsCountByTheirSave) {
  store("Ann", 5);
  store("Old", 7);
  store("Gus", 3);
  auto ann = fx.connect("Ann", {0, 0});
  ann->session->entity->level = 42;
  auto gus = fx.add_ghost("Gus", {32, 0});
  gus->session->entity->level = 30;
  Dictionary reply = ask();
  EXPECT_TRUE(reply.get("ok").as_bool());
  EXPECT_EQ(level_of(reply, "Ann"), 42);
  EXPECT_EQ(level_of(reply, "Old"), 7);
  EXPECT_EQ(level_of(reply, "Gus"), 3);
  // Ann has both a save and a live session but gets one row. Since she is connected before ask
  // runs, no Asker is added.
  EXPECT_EQ(readers::read_array(reply, "players").size(), 3u);
  const Dictionary& first = readers::read_array(reply, "players")[0].as_dictionary();
  // Comparing vectors checks the order of the keys too, not just their presence.
  EXPECT_EQ(first.keys(), (std::vector<std::string>{"name", "level", "melee", "distance", "magic",
                                                    "shield", "kills"}));
  EXPECT_EQ(first.get("melee").as_int(), 10);
  EXPECT_EQ(first.get("magic").as_int(), 0);
}

TEST_F(RankingManagerTest, SavesAreReadAtMostOnceEveryThirtySeconds) {
  store("Old", 7);
  store("Gone", 4);
  auto asker = fx.connect("Asker", {0, 0});
  EXPECT_EQ(readers::read_array(ask(), "players").size(), 3u);
  ASSERT_TRUE(DatabaseService::delete_record(PersistenceService::PLAYERS_TABLE, "Gone"));
  store("Old", 8);
  // One millisecond before the limit the deleted and the overwritten save still show their old
  // values. The next millisecond reaches the limit exactly, and that is enough for a new read.
  Clock::advance_both_ms(RankingManager::OFFLINE_CACHE_TTL_MS - 1);
  Dictionary cached = ask();
  EXPECT_EQ(level_of(cached, "Gone"), 4);
  EXPECT_EQ(level_of(cached, "Old"), 7);
  Clock::advance_both_ms(1);
  Dictionary rebuilt = ask();
  EXPECT_EQ(level_of(rebuilt, "Gone"), -1);
  EXPECT_EQ(level_of(rebuilt, "Old"), 8);
}

TEST_F(RankingManagerTest, AnUnreadableSaveIsSkipped) {
  store("Good", 2);
  store_files::write_bytes(fx.store.record_file(PersistenceService::PLAYERS_TABLE, "Broken"),
                           "\xc1");
  Dictionary reply = ask();
  EXPECT_EQ(level_of(reply, "Good"), 2);
  EXPECT_EQ(level_of(reply, "Broken"), -1);
  // The damaged file is kept.
  EXPECT_TRUE(DatabaseService::record_exists(PersistenceService::PLAYERS_TABLE, "Broken"));
}

TEST_F(RankingManagerTest, EmptyStoreAndNobodyOnlineGiveAnEmptyList) {
  // This connection is never added to the world. Going through ask would connect Asker and put a
  // row in the list.
  ClientConnection nobody;
  EXPECT_EQ(RankingManager::handle_request(fx.world, nobody, {}),
            (Dictionary{{"ok", true}, {"players", Array{}}}));
}

} // namespace
} // namespace kasdor
