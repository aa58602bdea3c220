/*
 * Calls the vocation and outfit handlers directly on an in-memory world, without a network, and
 * checks four things after each request: the reply, the live entity, the stored record and the
 * messages queued for clients. Accepted requests must change all of them together; refused ones
 * must leave entity, store and queues untouched. Two players stand side by side so that a message
 * to the requester alone can be told from one to the whole floor.
 */
#include <gtest/gtest.h>

#include "server/managers/outfit_manager.hpp"
#include "server/managers/vocation_manager.hpp"
#include "server/services/database_service.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/data/vocation_data.hpp"
#include "shared/systems/stat_calculator.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

struct VocationFixture : ::testing::Test {
  WorldFixture f;
  std::shared_ptr<ClientConnection> me = f.connect("Aldo", tile_centre(3, 3));
  std::shared_ptr<ClientConnection> other = f.connect("Bea", tile_centre(4, 3));
  // Members are initialised in declaration order, so this reference has to come after `me`, and
  // `me` after `f`.
  PlayerEntity& aldo = *me->session->entity;

  void SetUp() override {
    aldo.level = 10;
    StatCalculator::recalculate(aldo);
    aldo.hp = aldo.max_hp;
    aldo.mana = aldo.max_mana;
  }
  // Connecting through the fixture writes no "players" record, so one exists only once a handler
  // has saved.
  bool stored() const { return DatabaseService::record_exists("players", "Aldo"); }
};

TEST_F(VocationFixture, ChangingVocationRecalculatesSavesAndPushesStats) {
  Dictionary result = VocationManager::handle_set_vocation(
      f.world, *me, Dictionary{{"vocation", std::int64_t{VocationData::SORCERER}}});
  EXPECT_EQ(result, (Dictionary{{"ok", true}, {"vocation", 3}}));
  EXPECT_EQ(aldo.max_hp, 145);
  EXPECT_EQ(aldo.hp, 145);
  EXPECT_EQ(aldo.max_mana, 300);
  // SetUp left mana full for the old vocation; 75 out of 300 shows that a larger maximum does not
  // fill the pool.
  EXPECT_EQ(aldo.mana, 75);
  EXPECT_EQ(aldo.cap_total, 490.0);
  EXPECT_EQ(aldo.level, 10);

  auto saved = PersistenceService::load_player("Aldo");
  ASSERT_TRUE(saved.found());
  EXPECT_EQ(saved.value->vocation, VocationData::SORCERER);

  std::vector<SentMessage> sent = f.drain();
  ASSERT_EQ(sent.size(), 1u) << "stats to the requester only, nothing broadcast";
  EXPECT_EQ(sent[0].peer_id, me->peer_id);
  EXPECT_EQ(sent[0].type, "stats_update");

  // A repeat is not cut short as a no-op: the stats are pushed again.
  result =
      VocationManager::handle_set_vocation(f.world, *me, Dictionary{{"vocation", std::int64_t{3}}});
  EXPECT_EQ(result.get("ok"), Variant(true)) << "the same vocation again succeeds";
  EXPECT_EQ(f.drain_for(me->peer_id, "stats_update").size(), 1u);
}

TEST_F(VocationFixture, InvalidVocationChangesNothing) {
  struct Case {
    const char* what;
    Dictionary payload;
  };
  // 4 is one past SORCERER, the 3 accepted above. The string and the real hold numbers that would
  // be in range as integers, so it is their type that gets them refused.
  const Case cases[] = {
      {"missing", Dictionary{}},
      {"beyond the table", Dictionary{{"vocation", 4}}},
      {"negative", Dictionary{{"vocation", -1}}},
      {"a string", Dictionary{{"vocation", "3"}}},
      {"a real", Dictionary{{"vocation", 2.0}}},
  };
  for (const Case& c : cases) {
    // Comparing the whole entity catches a change in any serialised field, not just in the
    // vocation.
    const Dictionary before = aldo.to_dict();
    EXPECT_EQ(VocationManager::handle_set_vocation(f.world, *me, c.payload),
              (Dictionary{{"ok", false}, {"reason", "invalid_vocation"}}))
        << c.what;
    EXPECT_EQ(aldo.to_dict(), before) << c.what;
    EXPECT_FALSE(stored()) << c.what;
    EXPECT_TRUE(f.world.outbound_events.empty()) << c.what;
    EXPECT_TRUE(f.world.outbound_broadcasts.empty()) << c.what;
  }
}

TEST_F(VocationFixture, OutfitChangeSavesRepliesAndTellsTheFloor) {
  // Runs through the full accepted range, -1 to 3; the second 3 shows that an unchanged outfit is
  // still saved and announced.
  for (std::int64_t outfit : {-1, 0, 1, 2, 3, 3}) {
    Dictionary result =
        OutfitManager::handle_set_outfit(f.world, *me, Dictionary{{"outfit", outfit}});
    EXPECT_EQ(result, (Dictionary{{"ok", true}, {"outfit", outfit}})) << outfit;
    EXPECT_EQ(aldo.outfit, outfit);
    auto saved = PersistenceService::load_player("Aldo");
    ASSERT_TRUE(saved.found());
    EXPECT_EQ(saved.value->outfit, outfit);
    std::vector<SentMessage> sent = f.drain();
    ASSERT_EQ(sent.size(), 2u) << "the requester, as a member of the floor, and the other";
    for (const SentMessage& m : sent) {
      EXPECT_EQ(m.type, "player_outfit_update");
      EXPECT_EQ(m.payload, (Dictionary{{"entity_id", me->session->entity_id}, {"outfit", outfit}}));
    }
  }
  EXPECT_EQ(aldo.vocation, VocationData::KNIGHT) << "the look changes nothing else";
}

TEST_F(VocationFixture, InvalidOutfitChangesNothing) {
  struct Case {
    const char* what;
    Dictionary payload;
  };
  // -2 and 4 lie just outside the accepted range on either side.
  const Case cases[] = {
      {"missing", Dictionary{}},
      {"-2", Dictionary{{"outfit", -2}}},
      {"4", Dictionary{{"outfit", 4}}},
      {"a string", Dictionary{{"outfit", "1"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutfitManager::handle_set_outfit(f.world, *me, c.payload),
              (Dictionary{{"ok", false}, {"reason", "invalid_outfit"}}))
        << c.what;
    // -1 is the outfit a new entity starts with.
    EXPECT_EQ(aldo.outfit, -1) << c.what;
    EXPECT_FALSE(stored()) << c.what;
    EXPECT_TRUE(f.world.outbound_events.empty()) << c.what;
    EXPECT_TRUE(f.world.outbound_broadcasts.empty()) << c.what;
  }
}

} // namespace
} // namespace kasdor
