/*
 * Sends interact requests to NpcManager::handle_interact as a client would and checks both the
 * reply and what it leaves behind. The fixture builds a fresh world for each test with one
 * connected player holding 100 gold and five npcs of different roles, one of them on another
 * floor. A request picks its npc by id and its action by name. Refusals must give a reason and
 * change nothing. Accepted actions are followed further, into the player's gold, position, quests,
 * outbound broadcasts or stored record.
 */
#include "server/managers/npc_manager.hpp"

#include <gtest/gtest.h>

#include "server/entities/server_npc.hpp"
#include "server/services/persistence_service.hpp"
#include "shared/systems/quest_system.hpp"
#include "tests/support/world_fixture.hpp"

namespace kasdor {
namespace {

// Npcs are kept as ids and not as pointers, because that is how a request names them. GoogleTest
// constructs a new fixture object per test, so gold spent in one test is not missing in the next.
class NpcManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    player = fx.connect("Ann", tile_centre(0, 0));
    // The refusal and bank tests count from this amount, so changing it means changing their
    // expected numbers as well.
    entity().gold = 100;
    NpcData bank;
    bank.npc_name = "Osric";
    bank.type = NpcData::NpcType::BANK;
    bank_id = fx.world.spawn_npc(bank, tile_centre(2, 0))->id;
    NpcData guide;
    guide.npc_name = "Tobin";
    guide.type = NpcData::NpcType::TRAVEL;
    guide.travel_destinations = Dictionary{{"Field", Vector2{500, 500}}};
    guide_id = fx.world.spawn_npc(guide, tile_centre(3, 0))->id;
    // The type is left at its default, and the refusal table relies on that kind not offering
    // deposit, quest or mission.
    NpcData sage;
    sage.npc_name = "Old Sage";
    sage.dialogue_lines = {"Welcome."};
    sage_id = fx.world.spawn_npc(sage, tile_centre(4, 0))->id;
    NpcData trainer;
    trainer.npc_name = "Bruno";
    trainer.type = NpcData::NpcType::TRAINING_HOURS;
    trainer_id = fx.world.spawn_npc(trainer, tile_centre(5, 0))->id;
    fx.floor("subsolo_1");
    // This one is a bank too, so when a deposit here is refused the cause can be the floor and not
    // the kind of npc.
    NpcData far;
    far.npc_name = "Below";
    far.type = NpcData::NpcType::BANK;
    far_id = fx.world.spawn_npc(far, tile_centre(0, 0), "subsolo_1")->id;
  }
  PlayerEntity& entity() { return *player->session->entity; }
  Dictionary interact(std::int64_t npc, const char* action, Dictionary extra = {}) {
    // The id and action are written after the caller's fields and replace equal keys. Requests
    // with a malformed id therefore go to the handler directly, as the refusal table does.
    extra.set("npc_id", npc);
    extra.set("action", action);
    return NpcManager::handle_interact(fx.world, *player, extra);
  }

  WorldFixture fx;
  std::shared_ptr<ClientConnection> player;
  std::int64_t bank_id = 0, guide_id = 0, sage_id = 0, trainer_id = 0, far_id = 0;
};

TEST_F(NpcManagerTest, RefusalsLeaveTheCharacterAsItWas) {
  struct Case {
    const char* what;
    Dictionary payload;
    const char* reason;
  };
  // The rows are built inside the test body because they read ids that exist only once SetUp has
  // run. One player serves the whole table, so a row that changed gold or position would also fail
  // the rows after it.
  const Case cases[] = {
      {"unknown id", {{"npc_id", 999}, {"action", "deposit"}, {"amount", 10}}, "npc_not_found"},
      {"id of a player",
       {{"npc_id", player->session->entity_id}, {"action", "dialogue"}},
       "npc_not_found"},
      {"npc on another floor",
       {{"npc_id", far_id}, {"action", "deposit"}, {"amount", 10}},
       "npc_not_found"},
      {"id of the wrong type", {{"npc_id", "1"}, {"action", "dialogue"}}, "npc_not_found"},
      {"unknown action", {{"npc_id", bank_id}, {"action", "nonsense"}}, "unknown_action"},
      {"action of another kind of npc",
       {{"npc_id", sage_id}, {"action", "deposit"}, {"amount", 10}},
       "action_not_offered"},
      {"amount of the wrong type",
       {{"npc_id", bank_id}, {"action", "deposit"}, {"amount", "50"}},
       "insufficient_gold"},
      {"unknown destination",
       {{"npc_id", guide_id}, {"action", "travel"}, {"destination", "Moon"}},
       "unknown_destination"},
      {"hours missing", {{"npc_id", trainer_id}, {"action", "buy_training"}}, "invalid_hours"},
      {"no quest offered", {{"npc_id", sage_id}, {"action", "quest"}}, "no_quest_offered"},
      {"no mission", {{"npc_id", sage_id}, {"action", "mission"}}, "no_mission"},
      {"unknown topic",
       {{"npc_id", sage_id}, {"action", "topic"}, {"topic", "nonsense"}},
       "unknown_topic"},
  };
  Vector2 start = player->session->position;
  for (const Case& c : cases) {
    Dictionary r = NpcManager::handle_interact(fx.world, *player, c.payload);
    EXPECT_FALSE(r.get("success").to_bool(true)) << c.what;
    EXPECT_EQ(r.get("reason").to_string(), c.reason) << c.what;
    EXPECT_EQ(r.size(), 2u) << c.what; // the reason only
    EXPECT_EQ(entity().gold, 100) << c.what;
    EXPECT_EQ(entity().bank_gold, 0) << c.what;
    EXPECT_EQ(player->session->position, start) << c.what;
  }
}

TEST_F(NpcManagerTest, BankDepositAndWithdraw) {
  // The whole reply is compared, so an accepted action must carry an empty reason and both
  // balances: 100 - 60 leaves 40 in hand and 60 in the bank. Withdrawing 20 then gives 60 and 40,
  // and the sum stays 100.
  Dictionary r = interact(bank_id, "deposit", {{"amount", 60}});
  EXPECT_EQ(r, (Dictionary{{"success", true}, {"reason", ""}, {"gold", 40}, {"bank_gold", 60}}));
  r = interact(bank_id, "withdraw", {{"amount", 20}});
  EXPECT_EQ(r.get("gold").as_int(), 60);
  EXPECT_EQ(r.get("bank_gold").as_int(), 40);
}

TEST_F(NpcManagerTest, TravelSnapsToTheTileCentreAndAnnouncesTheMove) {
  // Broadcasts queued while the fixture was set up would otherwise satisfy the last check without
  // any travel.
  fx.clear_queues();
  Dictionary r = interact(guide_id, "travel", {{"destination", "Field"}});
  ASSERT_TRUE(r.get("success").as_bool());
  // With 32-unit tiles, 500 falls in the tile from 480 to 512, whose centre is 496. The reply and
  // the session must agree on it.
  EXPECT_EQ(r.get("position").as_vector2(), (Vector2{496, 496}));
  EXPECT_EQ(player->session->position, (Vector2{496, 496}));
  EXPECT_FALSE(fx.world.outbound_broadcasts.empty());
}

TEST_F(NpcManagerTest, DialogueAdvancesTalkObjectives) {
  // The objective names its npc by display name and not by id, and it needs a single talk, so one
  // dialogue must both advance and complete it.
  QuestData talk =
      QuestData::from_dict(Dictionary{{"quest_id", "talk"},
                                      {"objectives", Array{Dictionary{{"type", QuestData::TALK},
                                                                      {"target", "Old Sage"},
                                                                      {"required_count", 1}}}}});
  fx.world.quest_definitions.add(talk);
  QuestSystem::start_quest(entity(), talk);
  Dictionary r = interact(sage_id, "dialogue");
  EXPECT_EQ(r.get("lines"), Variant(Array{"Welcome."}));
  EXPECT_EQ(r.get("npc_name").as_string(), "Old Sage");
  ASSERT_EQ(r.get("quest_events").as_array().size(), 1u);
  EXPECT_TRUE(r.get("quest_events").as_array()[0].as_dictionary().get("completed").as_bool());
}

TEST_F(NpcManagerTest, BoughtTrainingIsSavedAtOnce) {
  entity().gold = 150000;
  // One hour costs 100000, so 150000 leaves 50000. Nothing here asks for a save, so the record
  // read back must have been written by the purchase.
  Dictionary r = interact(trainer_id, "buy_training", {{"hours", 1}});
  ASSERT_TRUE(r.get("success").as_bool());
  EXPECT_EQ(r.get("training_seconds").as_int(), 3600);
  auto stored = PersistenceService::load_player("Ann");
  ASSERT_TRUE(stored.found());
  EXPECT_EQ(stored.value->training_seconds, 3600);
  EXPECT_EQ(stored.value->gold, 50000);
}

// Training time is sold at any NPC; the bank's actions stay with the bank.
TEST_F(NpcManagerTest, TrainingIsSoldByEveryKindOfNpcAndBankingOnlyByTheBank) {
  using T = NpcData::NpcType;
  struct Case {
    const char* kind;
    T type;
  };
  // An npc kind is covered only if it has a row here, so a new kind needs one added.
  const Case kinds[] = {{"dialogue", T::DIALOGUE}, {"trade", T::TRADE},
                        {"trainer", T::TRAINER},   {"bank", T::BANK},
                        {"travel", T::TRAVEL},     {"quest", T::QUEST},
                        {"depot", T::DEPOT},       {"training hours", T::TRAINING_HOURS}};
  std::int64_t hours = 0;
  for (const Case& k : kinds) {
    NpcData data;
    data.npc_name = std::string("Seller ") + k.kind;
    data.type = k.type;
    const std::int64_t id = fx.world.spawn_npc(data, tile_centre(1, 1))->id;
    // A different purchase per kind, so that the stored record shows this row's.
    hours += 1;
    // The gold equals the price, for example 300000 for 3 hours, so the purchase must end at 0.
    // Training time and bank gold are reset because one player goes through the whole table.
    entity().gold = hours * 100000;
    entity().training_seconds = 0;
    entity().bank_gold = 0;

    Dictionary r = interact(id, "buy_training", {{"hours", hours}});
    EXPECT_TRUE(r.get("success").to_bool()) << k.kind << ": " << r.get("reason").to_string();
    EXPECT_EQ(entity().training_seconds, hours * 3600) << k.kind;
    EXPECT_EQ(entity().gold, 0) << k.kind;
    auto stored = PersistenceService::load_player("Ann");
    // A missing record becomes -1, which cannot equal a purchase of at least 3600 seconds, so it
    // fails with the row's name instead of reading an empty value.
    EXPECT_EQ(stored.found() ? stored.value->training_seconds : -1, hours * 3600) << k.kind;

    // The deposit is covered by gold in hand, which leaves the kind of npc as the reason for a
    // refusal.
    entity().gold = 10;
    r = interact(id, "deposit", {{"amount", 10}});
    EXPECT_EQ(r.get("reason").to_string(), k.type == T::BANK ? "" : "action_not_offered") << k.kind;
    EXPECT_EQ(entity().bank_gold, k.type == T::BANK ? 10 : 0) << k.kind;
  }
}

} // namespace
} // namespace kasdor
